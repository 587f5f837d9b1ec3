// The track benchmark in the browser beside the native program: the same source (bench/track.cpp)
// built for WebAssembly (build/web/bench/track.js, target track_web) runs in a page of headless
// Chromium, the native build runs as a process, taking turns; prints each run's median frame cost
// and mean frame cost, then the medians of both over the runs with their ratio.
//
//   node web/bench/track.mjs --native build/default/bench/track [--n 500] [--runs 5]
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from '../chromium.mjs';
import { median, option } from '../args.mjs';

const n = Number(option('--n', '500'));
const runs = Number(option('--runs', '5'));
const native = option('--native', '');
const repository = fileURLToPath(new URL('../..', import.meta.url));
const built = resolve(option('--build', join(repository, 'build/web')), 'bench');
if (!native || !Number.isInteger(n) || n < 1 || !Number.isInteger(runs) || runs < 1) {
  console.error('usage: track.mjs --native PATH [--n N] [--runs R] [--build build/web]');
  process.exit(2);
}

// The value of one key in the program's result line.
const field = (line, key) => Number(new RegExp(`\\b${key}=([0-9.eE+-]+)`).exec(line)?.[1]);

// Answered by the test itself, never the network. A loopback origin with cross-origin isolation
// is a secure, isolated page, where the browser's clock ticks in microseconds rather than 0.1 ms.
const ORIGIN = 'http://127.0.0.1:9/';
const ISOLATED = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
};
const PAGE = `<!doctype html><meta charset="utf-8"><script>
  var Module = {
    arguments: ['--n', '${n}'],
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
  };
</script><script src="track.js"></script>`;
const FILES = {
  'track.js': ['text/javascript', readFileSync(join(built, 'track.js'))],
  'track.wasm': ['application/wasm', readFileSync(join(built, 'track.wasm'))],
};

async function browserRun(context) {
  const page = await context.newPage();
  await page.route(`${ORIGIN}**`, (route) => {
    const name = new URL(route.request().url()).pathname.slice(1);
    if (name === '')
      return route.fulfill({ contentType: 'text/html', headers: ISOLATED, body: PAGE });
    const file = FILES[name];
    if (!file) return route.fulfill({ status: 404 });
    return route.fulfill({ contentType: file[0], headers: ISOLATED, body: file[1] });
  });
  const result = new Promise((done, fail) => {
    page.on('console', (m) => m.text().startsWith('TRACK_RESULT') && done(m.text()));
    page.on('pageerror', (e) => fail(e));
  });
  await page.goto(ORIGIN);
  if (!(await page.evaluate(() => window.crossOriginIsolated)))
    throw new Error('the benchmark page is not cross-origin isolated: its clock would be coarse');
  const line = await result;
  await page.close();
  return line;
}

function nativeRun() {
  const out = execFileSync(native, ['--n', String(n)], { encoding: 'utf8' });
  return out.split('\n').find((l) => l.startsWith('TRACK_RESULT'));
}

const browser = await launch();
const costs = { native: [], browser: [] };
const means = { native: [], browser: [] };
try {
  for (let run = 1; run <= runs; ++run) {
    for (const [where, line] of [
      ['native', nativeRun()],
      ['browser', await browserRun(browser.context)],
    ]) {
      if (!line || field(line, 'n') !== n) throw new Error(`${where}: no result line`);
      if (!line.includes('reason=finish'))
        throw new Error(`${where}: the run did not finish: ${line}`);
      costs[where].push(field(line, 'median_frame_us'));
      means[where].push(field(line, 'mean_frame_us'));
      console.log(`run ${run} ${where}: ${line}`);
    }
  }
} finally {
  await browser.close();
}
for (const [what, values] of [
  ['median frame cost', costs],
  ['mean frame cost', means],
]) {
  const nativeUs = median(values.native);
  const browserUs = median(values.browser);
  console.log(
    `track N=${n}, median of ${runs} runs, ${what}: native ${nativeUs.toFixed(1)} us, ` +
      `browser ${browserUs.toFixed(1)} us, browser/native ${(browserUs / nativeUs).toFixed(2)}`,
  );
}
