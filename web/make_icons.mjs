// Makes the home-screen icons of the page (web/icons/icon-192.png and icon-512.png) from the
// game's own drawing: the start screen as the program draws it headless, cropped to the track
// with its characters and the finish gate, scaled down by averaging.
//
//   node web/make_icons.mjs [--runner build/default/app/runner]
//
// scripts/web-icons builds the program first; the icons are committed with the script.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync, inflateSync } from 'node:zlib';
import { option } from './args.mjs';

const repository = fileURLToPath(new URL('..', import.meta.url));
const runner = resolve(option('--runner', join(repository, 'build/default/app/runner')));
// The square of the 1080x1920 start screen that becomes the icon: below the top bar, right of
// the Shop button, from the finish gate down through the characters.
const CROP = { x: 330, y: 185, size: 600 };
const SIZES = [192, 512];
// The frame drawn: the start screen settled.
const FRAME = 30;

// The pixels of an 8-bit RGB or RGBA PNG without interlacing (what the program writes), as
// RGBA.
function decodePng(file) {
  const data = readFileSync(file);
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const idat = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace)
        throw new Error(`${file}: only 8-bit RGB or RGBA PNGs without interlacing are read`);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? rows[y * stride + i - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      rows[y * stride + i] = (line[i] + predicted) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4, 0xff);
  for (let p = 0; p < width * height; ++p)
    for (let c = 0; c < channels; ++c) rgba[p * 4 + c] = rows[p * channels + c];
  return { width, height, rgba };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}
// An opaque RGB PNG of a square of RGBA pixels.
function encodePng(size, rgba) {
  const raw = Buffer.alloc(size * (size * 3 + 1));
  for (let y = 0; y < size; ++y)
    for (let x = 0; x < size; ++x)
      for (let c = 0; c < 3; ++c)
        raw[y * (size * 3 + 1) + 1 + x * 3 + c] = rgba[(y * size + x) * 4 + c];
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The crop scaled to size: each icon pixel the mean of the screen pixels its square covers.
function scaled(image, size) {
  const out = Buffer.alloc(size * size * 4);
  const step = CROP.size / size;
  for (let y = 0; y < size; ++y)
    for (let x = 0; x < size; ++x) {
      const sum = [0, 0, 0];
      let count = 0;
      for (let sy = Math.floor(y * step); sy < Math.floor((y + 1) * step); ++sy)
        for (let sx = Math.floor(x * step); sx < Math.floor((x + 1) * step); ++sx) {
          const p = ((CROP.y + sy) * image.width + CROP.x + sx) * 4;
          for (let c = 0; c < 3; ++c) sum[c] += image.rgba[p + c];
          ++count;
        }
      for (let c = 0; c < 3; ++c) out[(y * size + x) * 4 + c] = Math.round(sum[c] / count);
      out[(y * size + x) * 4 + 3] = 255;
    }
  return out;
}

const work = mkdtempSync(join(tmpdir(), 'runner-icons-'));
try {
  const shot = join(work, 'start.png');
  execFileSync(
    runner,
    ['--headless', '--save-dir', work, '--screenshot', shot, '--at-frame', String(FRAME)],
    { stdio: 'inherit' },
  );
  const image = decodePng(shot);
  if (image.width < CROP.x + CROP.size || image.height < CROP.y + CROP.size)
    throw new Error(`the screenshot is ${image.width}x${image.height}, too small for the crop`);
  for (const size of SIZES) {
    const file = join(repository, 'web/icons', `icon-${size}.png`);
    writeFileSync(file, encodePng(size, scaled(image, size)));
    console.log(`wrote ${file}`);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
