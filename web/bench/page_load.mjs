// How big the page is and how soon it plays: serves the built page as scripts/serve-web does,
// opens it in headless Chromium on a phone-sized touch screen with a fresh profile (nothing
// cached) several times, and prints the bytes the browser downloaded (brotli, as served) and the
// median time from the start of navigation to the first frame drawn with the start screen up.
// Each run then opens the page a second time, once its service worker holds the page: the
// repeat visit, from the worker's cache. Last, the longest frame in the 3 s after the start
// screen: the longest a first tap can wait.
//
//   node web/bench/page_load.mjs [--build build/web] [--runs 5]
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from '../chromium.mjs';
import { startServer } from '../serve.mjs';
import { median, option } from '../args.mjs';

const repository = fileURLToPath(new URL('../..', import.meta.url));
const build = resolve(option('--build', join(repository, 'build/web')));
const runs = Number(option('--runs', '5'));
if (!Number.isInteger(runs) || runs < 1) {
  console.error('usage: page_load.mjs [--build build/web] [--runs R]');
  process.exit(2);
}

const mib = (bytes) => (bytes / 1048576).toFixed(2);

// In the page from its first script on: notes the time of the first animation frame after the
// one that finds the start screen on the screen stack, on the navigation's clock. The game frame
// that pushed it drew it, but that drawing is done by the browser's GPU process after the
// frame's callbacks (in software GL it builds the code for each way the screen is drawn then,
// hundreds of milliseconds); the browser starts the next animation frame once it has taken
// that drawing, so the start screen is up by then.
// Then notes the longest wait between two animation frames over the next three seconds: the
// longest a player's first tap can wait.
function watchForStartScreen() {
  let last = 0;
  const after = (now) => {
    window.longestFrameAfterStartMs = Math.max(window.longestFrameAfterStartMs, now - last);
    last = now;
    if (now < window.startScreenShownMs + 3000) requestAnimationFrame(after);
    else window.watchedAfterStart = true;
  };
  const shown = (now) => {
    window.startScreenShownMs = performance.now();
    window.longestFrameAfterStartMs = 0;
    last = now;
    requestAnimationFrame(after);
  };
  const poll = () => {
    const ready =
      window.Module &&
      Module.calledRun &&
      Module.ccall('runner_state', 'string').includes('"MainMenu"');
    requestAnimationFrame(ready ? shown : poll);
  };
  requestAnimationFrame(poll);
}

const server = await startServer({ root: build, port: 0 });
const times = [];
const repeats = [];
const freezes = [];
let transferred = 0;
let repeatBytes = 0;

// Navigates to the page; resolves to the start screen's time and the bytes downloaded.
async function visit(page) {
  await page.goto(server.url);
  await page.waitForFunction(() => window.watchedAfterStart, null, { timeout: 30000 });
  return page.evaluate(() => ({
    shown: window.startScreenShownMs,
    freeze: window.longestFrameAfterStartMs,
    bytes: performance
      .getEntriesByType('navigation')
      .concat(performance.getEntriesByType('resource'))
      .reduce((sum, entry) => sum + entry.transferSize, 0),
  }));
}
try {
  for (let run = 1; run <= runs; ++run) {
    const browser = await launch({
      viewport: { width: 390, height: 844 },
      deviceScaleFactor: 2,
      isMobile: true,
      hasTouch: true,
    });
    try {
      const page = browser.context.pages()[0] ?? (await browser.context.newPage());
      await page.addInitScript(watchForStartScreen);
      const { shown, bytes, freeze } = await visit(page);
      times.push(shown);
      freezes.push(freeze);
      transferred = bytes;
      // The worker keeps the page once it has started; the next visit comes from its cache.
      await page.evaluate(() => navigator.serviceWorker.ready);
      const repeat = await visit(page);
      repeats.push(repeat.shown);
      freezes.push(repeat.freeze);
      repeatBytes = repeat.bytes;
      console.log(
        `run ${run}: start screen at ${shown.toFixed(0)} ms, ${bytes} bytes downloaded; ` +
          `repeat visit ${repeat.shown.toFixed(0)} ms, ${repeat.bytes} bytes; longest frame ` +
          `after the start screen ${freeze.toFixed(0)} and ${repeat.freeze.toFixed(0)} ms`,
      );
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.close();
}
const { identity, br, gzip } = server.sizes;
console.log(
  `page: ${mib(identity)} MiB as built, ${mib(br)} MiB brotli, ${mib(gzip)} MiB gzip; ` +
    `downloaded by the browser ${mib(transferred)} MiB (brotli, headers included)`,
);
console.log(`navigation to start screen, median of ${runs}: ${median(times).toFixed(0)} ms`);
console.log(
  `repeat visit (service worker) to start screen, median of ${runs}: ` +
    `${median(repeats).toFixed(0)} ms, ${repeatBytes} bytes downloaded`,
);
console.log(
  `longest frame in the 3 s after the start screen, median of ${freezes.length} visits: ` +
    `${median(freezes).toFixed(0)} ms`,
);
