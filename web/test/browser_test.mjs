// The browser build played in headless Chromium on a phone-sized touch screen, as a player would,
// with sound held back until a touch (as phones do): the page loads behind its loading bar (a
// failed download offers a retry), installs as an app, the first touch lets the sound play, a
// touch drag starts the run and steers it both ways, hiding the page pauses it, the level
// completes, and the level reached is still there after a reload, offline, after a new build
// replaced the cached one and after a trip through the back-forward cache. A phone at 120 Hz
// runs the game at its own frame rate in real time; a browser without WebGL 2 says so in words.
// A desktop window then shows the game in its portrait proportions and takes the mouse as the
// pointer, for drags and clicks. Every step leaves a screenshot in the artifacts folder.
//
//   node web/test/browser_test.mjs [--build build/web] [--artifacts build/web-test]
//
// Input goes through the browser's own event path (touch events from the DevTools protocol,
// Playwright's mouse), so the page's canvas, SDL and the game's touch library all take part.
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from '../chromium.mjs';
import { startServer } from '../serve.mjs';
import { option } from '../args.mjs';

const repository = fileURLToPath(new URL('../..', import.meta.url));
const build = resolve(option('--build', join(repository, 'build/web')));
const artifacts = resolve(option('--artifacts', join(repository, 'build/web-test')));
mkdirSync(artifacts, { recursive: true });

const PHONE = { width: 390, height: 844 };
const DESKTOP = { width: 1280, height: 800 };
// Where the start screen's drag area is, as a share of the screen's height.
const DRAG_AREA_Y = 0.7;
// Where the level end's "Continue" and "NEXT" buttons are, as a share of the screen's height,
// and the buttons of other heights that lead on.
const BUTTON_Y = 0.8;
const LEVEL_END_BUTTON_Y = { LevelEndMultiplyCollectedMoney: 0.82 };
// Where the "Settings" button is, as shares of the screen's width and height.
const SETTINGS_X = 0.1;
const SETTINGS_Y = 0.06;
// On the phone's settings screen: the sound switch, and the back button across the middle.
const SOUND_X = 0.78;
const SOUND_Y = 0.39;
const BACK_Y = 0.75;

// Runs fn(arg) in the page and resolves to its value, through the DevTools protocol as a script
// of the page's own: the driver's evaluations, queries and screenshots count as a gesture of the
// player's, which would let the sound play before any touch.
const sessions = new WeakMap();
async function inPage(page, fn, arg = null) {
  if (!sessions.has(page)) sessions.set(page, await page.context().newCDPSession(page));
  const { result, exceptionDetails } = await sessions.get(page).send('Runtime.evaluate', {
    expression: `(${fn})(${JSON.stringify(arg)})`,
    awaitPromise: true,
    returnByValue: true,
  });
  if (exceptionDetails) throw new Error(`in the page: ${exceptionDetails.exception?.description}`);
  return result.value;
}

// Polls fn(arg) in the page until it is true; fails naming what it waited for.
async function until(page, what, fn, arg = null, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  while (!(await inPage(page, fn, arg))) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(50);
  }
}

// The game's state (as --dump-state writes it); null before the program has started.
async function state(page) {
  const text = await inPage(page, () =>
    window.Module && Module.calledRun ? Module.ccall('runner_state', 'string') : '',
  );
  return text ? JSON.parse(text) : null;
}

// Polls the state until test(state) holds; fails naming what it waited for and the last state.
async function waitForState(page, what, test, timeoutMs) {
  const until = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < until) {
    last = await state(page);
    if (last && test(last)) return last;
    await page.waitForTimeout(50);
  }
  const brief = last && {
    frame: last.frame,
    screens: last.screens,
    flags: last.flags,
    store: last.store,
  };
  throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(brief)}`);
}

// A test of the state: the screen with this id is on top.
const onTop = (id) => (x) => x.screens[0] === id;

async function shot(page, name) {
  if (!sessions.has(page)) sessions.set(page, await page.context().newCDPSession(page));
  const { data } = await sessions.get(page).send('Page.captureScreenshot');
  writeFileSync(join(artifacts, name), Buffer.from(data, 'base64'));
}

// One finger on the touch screen, through the browser's touch events.
async function finger(page) {
  const cdp = await page.context().newCDPSession(page);
  let at = null;
  const send = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  return {
    down: async (x, y) => {
      at = { x, y };
      await send('touchStart', [{ x, y, id: 1 }]);
    },
    // Moves in steps of about one frame, as a finger does.
    move: async (x, y, steps = 10) => {
      const from = at;
      for (let i = 1; i <= steps; ++i) {
        at = { x: from.x + ((x - from.x) * i) / steps, y: from.y + ((y - from.y) * i) / steps };
        await send('touchMove', [{ ...at, id: 1 }]);
        await page.waitForTimeout(16);
      }
    },
    up: () => send('touchEnd', []),
  };
}

// Sets the page hidden or shown as switching apps or tabs does: the page's visibility and its
// events (headless Chromium keeps every page visible, so the test sets what the page reads).
async function setHidden(page, hidden) {
  await inPage(
    page,
    (hide) => {
      const visibility = hide ? 'hidden' : 'visible';
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hide });
      Object.defineProperty(document, 'visibilityState', {
        configurable: true,
        get: () => visibility,
      });
      document.dispatchEvent(new Event('visibilitychange'));
    },
    hidden,
  );
}

// The page's files of a build, copied to a new folder as another build: the worker's version
// changed, and index.html marked so the test can tell which build a page came from. The
// compressed copies come along with their times, so only the changed files are compressed again.
function anotherBuild(from, marker) {
  const to = mkdtempSync(join(tmpdir(), 'runner-build-'));
  for (const name of [
    'index.html',
    'index.js',
    'index.wasm',
    'index.data',
    'sw.js',
    'manifest.webmanifest',
    'icons',
  ])
    for (const suffix of name === 'icons' ? [''] : ['', '.br', '.gz'])
      try {
        cpSync(join(from, name + suffix), join(to, name + suffix), {
          recursive: true,
          preserveTimestamps: true,
        });
      } catch {
        // No compressed copy yet.
      }
  const worker = readFileSync(join(to, 'sw.js'), 'utf8');
  writeFileSync(
    join(to, 'sw.js'),
    worker.replace(/const VERSION = '[^']*'/, `const VERSION = '${marker}'`),
  );
  const page = readFileSync(join(to, 'index.html'), 'utf8');
  writeFileSync(join(to, 'index.html'), page.replace('<title>', `<!-- ${marker} --><title>`));
  return to;
}

let server = await startServer({ root: build, port: 0 });
const port = Number(new URL(server.url).port);
const errors = [];
const watch = (page) => {
  page.on('pageerror', (e) => errors.push(e.message));
  // A failed request is told below with its address, not by the console's line about it.
  page.on(
    'console',
    (m) => m.type() === 'error' && !/status of 404/.test(m.text()) && errors.push(m.text()),
  );
  // The manifest shown as a page (on the way to the back-forward cache) has no icon link, so
  // the browser may ask for /favicon.ico, which the page does not have.
  const expected = (r) => r.status() === 404 && new URL(r.url()).pathname === '/favicon.ico';
  page.on('response', (r) => {
    if (r.status() >= 400 && !expected(r)) errors.push(`${r.status()} ${r.url()}`);
  });
};
const PHONE_CONTEXT = {
  viewport: PHONE,
  deviceScaleFactor: 2,
  isMobile: true,
  hasTouch: true,
  // The driver turns the back-forward cache off by default; a phone's browser has it.
  ignoreDefaultArgs: ['--disable-back-forward-cache'],
};
// Sound held back until the player's first gesture, as phones do.
const HELD_SOUND = ['--autoplay-policy=document-user-activation-required'];
const builds = [];

const phone = await launch(PHONE_CONTEXT, HELD_SOUND);
try {
  const page = phone.context.pages()[0] ?? (await phone.context.newPage());
  watch(page);
  // The Web Audio contexts the page makes (emscripten's OpenAL makes one for the game's device),
  // and the state of its context whenever a sound starts.
  await page.addInitScript(() => {
    const Native = window.AudioContext;
    window.audioContexts = [];
    window.soundsStarted = [];
    window.AudioContext = class extends Native {
      constructor(...options) {
        super(...options);
        window.audioContexts.push(this);
      }
    };
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) {
      const context = this.context;
      const at = window.soundsStarted.push(context.state) - 1;
      // Shown again, the page resumes its context as the frames go on: a sound started in
      // between plays once the resume is through, and counts as what the context became.
      if (context.state === 'suspended' && !document.hidden)
        context.addEventListener('statechange', () => (window.soundsStarted[at] = context.state), {
          once: true,
        });
      return start.apply(this, args);
    };
  });
  const audioIs = (wanted) =>
    until(
      page,
      `the sound ${wanted}`,
      (x) => audioContexts.length > 0 && audioContexts.every((c) => c.state === x),
      wanted,
    );
  const text = (id) => inPage(page, (x) => document.getElementById(x).textContent, id);

  // 1. Loading: the first download of the content fails and the page offers a retry; the second
  // is held back until the loading bar has been seen counting the code's bytes.
  let release;
  const held = new Promise((done) => (release = done));
  let contentRequests = 0;
  await page.route(/\/index\.data$/, async (route) => {
    if (++contentRequests === 1) return route.abort('connectionfailed');
    await held;
    return route.continue();
  });
  await page.goto(server.url);
  await until(page, 'the retry', () => !document.getElementById('retry').hidden);
  assert.match(await text('status'), /download did not finish/);
  await shot(page, '01-download-failed.png');
  // Pressed from the page's script, which is no gesture of the player's: the sound stays held.
  await inPage(page, () => document.getElementById('retry').click());
  await until(page, 'the bytes counted', () =>
    / of /.test(document.getElementById('bytes').textContent),
  );
  await page.waitForTimeout(300);
  await shot(page, '02-loading.png');
  assert.equal(await state(page), null, 'the game must not run before its content is loaded');
  const shown = Number(
    await inPage(page, () => document.getElementById('loading').getAttribute('aria-valuenow')),
  );
  assert.ok(
    shown > 0 && shown < 90,
    `the loading bar shows ${shown}% with the code in, not the content`,
  );
  assert.match(await text('bytes'), /^\d+\.\d of \d+\.\d MB$/);
  release();

  // 2. The start screen, filling the phone's screen upright, installable, its sound held back.
  let s = await waitForState(page, 'the start screen', onTop('MainMenu'), 20000);
  await page.unroute(/\/index\.data$/);
  await until(
    page,
    'the loading screen gone',
    () => getComputedStyle(document.getElementById('loading')).display === 'none',
  );
  await shot(page, '03-start.png');
  const canvas = await inPage(page, () => {
    const { x, y, width, height } = document.getElementById('canvas').getBoundingClientRect();
    return { x, y, width, height };
  });
  assert.deepEqual(canvas, { x: 0, y: 0, ...PHONE });
  assert.equal(s.flags.GameHasStarted, false);
  assert.equal(s.store.LevelNumber, 1, 'a new player starts at level 1');
  assert.ok(
    s.log.some((l) => l.text.startsWith('Audio: OpenAL device')),
    `the browser's OpenAL must open a device; log: ${JSON.stringify(s.log)}`,
  );
  await audioIs('suspended');
  await inPage(page, () => navigator.serviceWorker.ready.then(() => true));
  const cdp = await page.context().newCDPSession(page);
  const { data } = await cdp.send('Page.getAppManifest');
  const manifest = JSON.parse(data);
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.orientation, 'portrait');
  assert.ok(
    manifest.name && manifest.short_name && manifest.theme_color && manifest.background_color,
  );
  assert.deepEqual(manifest.icons.map((i) => i.sizes).sort(), ['192x192', '512x512']);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'Chromium would not install the page');

  // A phone with a notch and a home bar: the page hands its safe-area insets, in the canvas's
  // pixels, to the game's layout; without them the layout uses the whole screen again.
  const ratio = await inPage(page, () => {
    const c = document.getElementById('canvas');
    return c.height / c.clientHeight;
  });
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34 } });
  s = await waitForState(
    page,
    'the safe area',
    (x) => x.screen.safeTop === Math.round(47 * ratio) && x.screen.safeBottom === Math.round(34 * ratio),
    5000,
  );
  await shot(page, '03-start-notch.png');
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
  await waitForState(page, 'no safe area', (x) => x.screen.safeTop === 0, 5000);

  // 3. The first touch (on Settings) lets the sound play; the sound switch, off on a new save,
  // is turned on there, and no sound played before it was.
  const touch = await finger(page);
  const tapAt = async (x, y) => {
    await touch.down(x, y);
    await touch.up();
  };
  await tapAt(PHONE.width * SETTINGS_X, PHONE.height * SETTINGS_Y);
  await waitForState(page, 'the settings', onTop('Settings'), 5000);
  await audioIs('running');
  await tapAt(PHONE.width * SOUND_X, PHONE.height * SOUND_Y);
  await waitForState(page, 'the sound switched on', (x) => x.store.IsSoundFxActive === 1, 5000);
  await shot(page, '04-settings-sound-on.png');
  assert.deepEqual(await inPage(page, () => soundsStarted), [], 'a sound played while off');
  await tapAt(PHONE.width / 2, PHONE.height * BACK_Y);
  await waitForState(page, 'the start screen again', onTop('MainMenu'), 5000);

  // 4. A drag to the right starts the run and steers the runner right, one to the left steers
  // it left.
  const y = PHONE.height * DRAG_AREA_Y;
  await touch.down(PHONE.width / 2, y);
  await touch.move(PHONE.width / 2 + 50, y);
  s = await waitForState(page, 'the run', (x) => x.flags.GameHasStarted && onTop('Game')(x), 5000);
  s = await waitForState(page, 'the runner to go right', (x) => x.runner.position[0] > 0.5, 5000);
  await shot(page, '05-steer-right.png');
  const right = s.runner.position[0];
  await touch.move(PHONE.width / 2 - 70, y, 20);
  const left = (x) => x.runner.position[0] < right - 2;
  s = await waitForState(page, 'the runner to go left', left, 5000);
  await shot(page, '06-steer-left.png');

  // 5. Hidden mid-run (another app in front): no frame runs, the sound stops and the save is
  // written; shown again, the run goes on from where it was, without a jump in time.
  await setHidden(page, true);
  await audioIs('suspended');
  await until(page, 'the save written', () => Module.saveSettled());
  const away = await state(page);
  await page.waitForTimeout(1000);
  const later = await state(page);
  assert.equal(later.frame, away.frame, 'frames ran while the page was hidden');
  const shownAt = Date.now();
  await setHidden(page, false);
  await audioIs('running');
  s = await waitForState(page, 'the run to go on', (x) => x.frame > away.frame + 10, 5000);
  const sinceShown = (Date.now() - shownAt) / 1000;
  assert.equal(s.flags.GameHasStarted, true);
  assert.equal(s.store.LevelNumber, away.store.LevelNumber);
  assert.ok(
    s.time - away.time <= sinceShown + 0.05,
    `game time went ${s.time - away.time} s in ${sinceShown} s since shown: the pause counted`,
  );

  // 6. Held in the middle, the runner reaches the finish; its sounds play.
  await touch.move(PHONE.width / 2, y);
  s = await waitForState(
    page,
    'the level to end',
    (x) => x.flags.GameHasFinished || x.flags.GameHasFailed,
    90000,
  );
  await touch.up();
  assert.equal(s.flags.GameHasFailed, false, 'the run failed instead of completing the level');
  assert.equal(s.store.LevelNumber, 2, 'completing level 1 moves the player to level 2');
  assert.deepEqual(s.analytics.at(-1), { call: 'finished', completed: true, score: 1 });
  s = await waitForState(page, 'the level end', (x) => !onTop('Game')(x), 10000);
  const sounds = await inPage(page, () => soundsStarted);
  assert.ok(sounds.length > 0 && sounds.every((x) => x === 'running'), `sounds: ${sounds}`);

  // 7. The level end's screens, one button each, lead to the next level's start screen; once
  // the last commit is in IndexedDB, a reload starts from the same save.
  for (let step = 1; !onTop('MainMenu')(s); ++step) {
    const top = s.screens[0];
    assert.ok(step <= 4, `the level end does not lead back to the start: ${s.screens}`);
    await page.waitForTimeout(1000);
    await shot(page, `07-level-end-${step}-${top}.png`);
    // Some buttons show only once the screen's count-ups are over: pressed again until it goes.
    const end = Date.now() + 15000;
    while (onTop(top)(s)) {
      assert.ok(Date.now() < end, `the button of ${top} does not lead on`);
      await tapAt(PHONE.width / 2, PHONE.height * (LEVEL_END_BUTTON_Y[top] ?? BUTTON_Y));
      await page.waitForTimeout(1000);
      s = await state(page);
    }
  }
  assert.equal(s.store.LevelNumberFake, 2, 'the start screen shows level 2 next');
  await shot(page, '08-next-level.png');
  await until(page, 'the save written', () => Module.saveSettled() && Module.savesWritten > 0);
  const saved = (await state(page)).store;
  await page.reload();
  s = await waitForState(page, 'the start screen after the reload', onTop('MainMenu'), 20000);
  await shot(page, '09-after-reload.png');
  assert.deepEqual(s.store, saved, 'the reload lost some of the save');
  assert.equal(s.store.LevelNumber, 2);
  assert.equal(s.flags.GameHasStarted, false);

  // 8. Without the network (DevTools' offline mode) the page opens from the service worker.
  await phone.context.setOffline(true);
  const offline = [];
  const served = (response) => offline.push(response.fromServiceWorker());
  page.on('response', served);
  await page.reload();
  s = await waitForState(page, 'the start screen offline', onTop('MainMenu'), 20000);
  await shot(page, '10-offline.png');
  page.off('response', served);
  assert.deepEqual(s.store, saved, 'the save is not the same offline');
  assert.ok(offline.length >= 4 && offline.every(Boolean), `not all from the worker: ${offline}`);
  await phone.context.setOffline(false);

  // 9. A new build served in the old one's place: the next visit starts the old build, whose
  // worker fetches the new one and drops the old cache; the visit after plays the new build
  // with the same save.
  const [oldCache] = await inPage(page, () => caches.keys());
  await server.close();
  builds.push(anotherBuild(build, 'another-build'));
  server = await startServer({ root: builds[0], port });
  await page.reload();
  await waitForState(page, 'the old build to start', onTop('MainMenu'), 20000);
  await until(
    page,
    'the new build in the cache',
    async () => (await caches.keys()).join() === 'runner-another-build',
    null,
    30000,
  );
  assert.notEqual(oldCache, 'runner-another-build');
  await page.reload();
  s = await waitForState(page, 'the new build', onTop('MainMenu'), 20000);
  const html = await inPage(page, () => document.documentElement.outerHTML);
  assert.ok(html.includes('another-build'), 'the page is not the new build');
  assert.deepEqual(s.store, saved, 'the new build lost some of the save');

  // 10. Away to another page and back: the page comes from the back-forward cache and plays on.
  await inPage(page, () => {
    window.restored = false;
    window.addEventListener('pageshow', (e) => (window.restored = e.persisted));
  });
  const notCached = [];
  cdp.on('Page.backForwardCacheNotUsed', (e) => notCached.push(e.notRestoredExplanations));
  await cdp.send('Page.enable');
  await page.goto(server.url + 'manifest.webmanifest');
  // A page restored from the cache is not loaded again: no load event to wait for.
  await page.goBack({ waitUntil: 'commit' });
  await until(page, 'the page shown again', () => window.restored === true).catch(() => {});
  assert.equal(
    await inPage(page, () => window.restored),
    true,
    `not restored from the back-forward cache: ${JSON.stringify(notCached)}`,
  );
  const restored = await state(page);
  await waitForState(page, 'frames after the restore', (x) => x.frame > restored.frame + 10, 5000);
  await shot(page, '11-back-forward.png');
} finally {
  await phone.close();
}

// 11. A 120 Hz display (its animation frames emulated at that rate): the game runs at its own
// frame rate, 60 frames a second, and its time keeps real time.
const fast = await launch(PHONE_CONTEXT);
try {
  const page = fast.context.pages()[0] ?? (await fast.context.newPage());
  watch(page);
  await page.addInitScript((hz) => {
    const period = 1000 / hz;
    let waiting = [];
    let id = 0;
    window.requestAnimationFrame = (callback) => {
      waiting.push([++id, callback]);
      return id;
    };
    window.cancelAnimationFrame = (gone) => (waiting = waiting.filter(([i]) => i !== gone));
    // [real time in ms, game frame, game time] after each refresh that ran a frame.
    window.frames = [];
    let beat = performance.now();
    const refresh = () => {
      const now = performance.now();
      const due = waiting;
      waiting = [];
      for (const [, callback] of due) callback(now);
      const text = window.Module && Module.calledRun ? Module.ccall('runner_state', 'string') : '';
      if (text) {
        const { frame, time } = JSON.parse(text);
        if (frame !== window.frames.at(-1)?.[1]) window.frames.push([now, frame, time]);
      }
      // A beat missed while the page was busy is skipped, as a display does.
      do beat += period;
      while (beat < performance.now());
      setTimeout(refresh, beat - performance.now());
    };
    setTimeout(refresh, period);
  }, 120);
  await page.goto(server.url);
  await waitForState(page, 'the start screen at 120 Hz', onTop('MainMenu'), 20000);
  // The renderer warms up in the first quiet frame after the start: in software GL a frame
  // longer than the world lets one count (a third of a second). The two seconds start once ten
  // frames in a row have kept real time.
  const shown = await inPage(page, () => performance.now());
  await until(
    page,
    'ten frames in a row on time',
    (t) => {
      const after = window.frames.filter(([ft]) => ft >= t);
      let onTime = 0;
      for (let i = 1; i < after.length; ++i)
        onTime = after[i][0] - after[i - 1][0] < 1000 / 3 ? onTime + 1 : 0;
      return onTime >= 10;
    },
    shown,
  );
  const start = await inPage(page, () => performance.now());
  await until(page, 'two seconds of frames', (t) => window.frames.at(-1)[0] > t + 2100, start);
  const frames = await inPage(page, () => window.frames);
  const [t0, f0, g0] = frames.find(([t]) => t >= start);
  const [t1, f1, g1] = frames.find(([t]) => t >= t0 + 2000);
  const real = (t1 - t0) / 1000;
  assert.ok(Math.abs(g1 - g0 - real) <= 1 / 60, `game time ${g1 - g0} s in ${real} s`);
  assert.ok(f1 - f0 <= real * 60 * 1.05 + 1, `${f1 - f0} frames in ${real} s at 120 Hz`);
} finally {
  await fast.close();
}

// 12. A browser without WebGL 2 gets a page that says so.
const old = await launch(PHONE_CONTEXT, ['--disable-webgl2']);
try {
  const page = old.context.pages()[0] ?? (await old.context.newPage());
  await page.goto(server.url);
  await page.waitForFunction(() => /WebGL 2/.test(document.getElementById('status').textContent));
  await shot(page, '12-no-webgl2.png');
  assert.equal(await page.isVisible('#retry'), false);
} finally {
  await old.close();
}

// 13. A desktop window: the game keeps its portrait proportions, centred; the mouse is the pointer.
const desktop = await launch({ viewport: DESKTOP });
try {
  const page = desktop.context.pages()[0] ?? (await desktop.context.newPage());
  watch(page);
  await page.goto(server.url);
  await waitForState(page, 'the start screen on the desktop', onTop('MainMenu'), 20000);
  const box = await page.locator('#canvas').boundingBox();
  assert.equal(box.height, DESKTOP.height);
  const aspect = box.width / box.height;
  assert.ok(Math.abs(aspect - 9 / 16) < 0.01, `not portrait 9:16: ${JSON.stringify(box)}`);
  assert.ok(Math.abs(box.x + box.width / 2 - DESKTOP.width / 2) <= 1, 'the game is not centred');
  await shot(page, '13-desktop.png');
  const x = box.x + box.width / 2;
  const y = box.y + box.height * DRAG_AREA_Y;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 40, y, { steps: 10 });
  await waitForState(page, 'a mouse drag to start the run', (s) => s.flags.GameHasStarted, 5000);
  await page.mouse.up();
  await shot(page, '14-desktop-run.png');
  // A click lands where it is meant to in a canvas that does not start at the window's corner.
  await page.mouse.click(box.x + box.width * SETTINGS_X, box.y + box.height * SETTINGS_Y);
  await waitForState(page, 'the settings to open', onTop('Settings'), 5000);
  await shot(page, '15-desktop-settings.png');
} finally {
  await desktop.close();
  await server.close();
  for (const folder of builds) rmSync(folder, { recursive: true, force: true });
}

// The content's first download was failed on purpose.
const failedOnPurpose = errors.indexOf('Failed to load resource: net::ERR_CONNECTION_FAILED');
if (failedOnPurpose >= 0) errors.splice(failedOnPurpose, 1);
assert.deepEqual(errors, [], 'the page reported errors');
console.log(`browser test passed; screenshots in ${artifacts}`);
