// Serves the built page (index.html, .js, .wasm, .data, the service worker, the manifest and its
// icons) on 127.0.0.1, compressed the way a web
// server would: brotli when the browser accepts it, else gzip. The files are read and compressed
// once at start, so every request is answered from memory and only those files are ever served;
// a target that is not a path from the root gets 400, any other name 404, another method 405.
// The compressed copies are kept beside the build (index.wasm.br ...) until the build changes:
// brotli's best setting takes some 15 s for the page.
//
//   node web/serve.mjs [--root build/web] [--port 8080]     (port 0: any free port)
//
// The browser test starts it in its own process through startServer().
import { createServer } from 'node:http';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, extname, resolve } from 'node:path';
import { brotliCompressSync, gzipSync, constants } from 'node:zlib';
import { createHash } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import { option } from './args.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// The page's files in the build folder: the program's index.* files, the service worker, the
// manifest and, below icons/, its icons.
function pageFiles(root) {
  const top = readdirSync(root).filter(
    (name) => name.startsWith('index.') || name === 'sw.js' || name === 'manifest.webmanifest',
  );
  let icons = [];
  try {
    icons = readdirSync(join(root, 'icons')).map((name) => `icons/${name}`);
  } catch {
    // A build without icons.
  }
  return [...top, ...icons];
}

// The compressed copy of file at path + suffix, made again when older than the file.
function compressed(path, body, suffix, compress) {
  const copy = path + suffix;
  try {
    if (statSync(copy).mtimeMs >= statSync(path).mtimeMs) return readFileSync(copy);
  } catch {
    // No copy yet.
  }
  const data = compress(body);
  writeFileSync(copy, data);
  return data;
}

// The page's files, each as sent for every encoding.
function loadPage(root) {
  const files = new Map();
  for (const name of pageFiles(root)) {
    const type = TYPES[extname(name)];
    if (!type) continue;
    const path = join(root, name);
    const body = readFileSync(path);
    files.set('/' + name, {
      type,
      // Lets a browser (and the service worker filling its cache) revalidate instead of
      // downloading again what it has.
      tag: createHash('sha256').update(body).digest('hex').slice(0, 16),
      identity: body,
      gzip: compressed(path, body, '.gz', (data) => gzipSync(data, { level: 9 })),
      br: compressed(path, body, '.br', (data) =>
        brotliCompressSync(data, {
          params: {
            [constants.BROTLI_PARAM_QUALITY]: 11,
            [constants.BROTLI_PARAM_SIZE_HINT]: data.length,
          },
        }),
      ),
    });
  }
  if (!files.has('/index.html')) throw new Error(`no index.html in ${root}: build the page first`);
  return files;
}

// Bytes of the whole page per encoding: what a first visit downloads.
export function pageSizes(files) {
  const sizes = { identity: 0, gzip: 0, br: 0 };
  for (const file of files.values())
    for (const key of Object.keys(sizes)) sizes[key] += file[key].length;
  return sizes;
}

function chooseEncoding(accept) {
  const offered = String(accept || '')
    .split(',')
    .map((part) => part.trim().split(';')[0]);
  if (offered.includes('br')) return 'br';
  if (offered.includes('gzip')) return 'gzip';
  return 'identity';
}

// The path a request names, or undefined when its target is not a path from the root ("//x",
// "*", what does not parse). Only the page's files in memory are ever looked up by it, so a
// "..", in any spelling, names nothing.
function pagePath(target) {
  if (typeof target !== 'string' || !target.startsWith('/') || target.startsWith('//')) return;
  try {
    return new URL(target, 'http://page').pathname;
  } catch {
    return undefined;
  }
}

// Starts serving root; resolves to { url, sizes, close() } once it listens.
export function startServer({ root, port = 8080, host = '127.0.0.1' }) {
  const files = loadPage(resolve(root));
  const server = createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const path = pagePath(request.url);
    if (path === undefined) {
      response.writeHead(400, { 'Content-Type': 'text/plain' }).end('bad request\n');
      return;
    }
    const file = files.get(path === '/' ? '/index.html' : path);
    if (!file) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const encoding = chooseEncoding(request.headers['accept-encoding']);
    const body = file[encoding];
    const etag = `"${file.tag}-${encoding}"`;
    const headers = {
      'Content-Type': file.type,
      'Content-Length': body.length,
      'Cache-Control': 'no-cache',
      ETag: etag,
      Vary: 'Accept-Encoding',
    };
    if (encoding !== 'identity') headers['Content-Encoding'] = encoding;
    if (request.headers['if-none-match'] === etag) {
      response.writeHead(304, { ETag: etag, 'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' });
      response.end();
      return;
    }
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const address = server.address();
      resolvePromise({
        url: `http://${host}:${address.port}/`,
        sizes: pageSizes(files),
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const port = Number(option('--port', '8080'));
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('serve: --port takes a number from 0 to 65535');
    process.exit(2);
  }
  const mib = (bytes) => (bytes / 1048576).toFixed(2) + ' MiB';
  console.log('serve: reading the page (compressed once after each build, which takes a while)');
  try {
    const root = option('--root', fileURLToPath(new URL('../build/web', import.meta.url)));
    const { url, sizes } = await startServer({ root, port });
    console.log(
      `page: ${mib(sizes.identity)} as built, ${mib(sizes.br)} with brotli, ` +
        `${mib(sizes.gzip)} with gzip`,
    );
    console.log(`serving the game at ${url} (Ctrl+C stops)`);
  } catch (error) {
    console.error(`serve: ${error.message}`);
    process.exit(1);
  }
}
