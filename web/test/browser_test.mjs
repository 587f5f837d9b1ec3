// The browser build played in headless Chromium on a phone-sized touch screen, as a player would:
// the page loads behind its loading bar, the start screen shows, a touch drag starts the run and
// steers it both ways, the level completes, and the level reached is still there after a reload.
// A desktop window then shows the game in its portrait proportions and takes the mouse as the
// pointer, for drags and clicks. Every step leaves a screenshot in the artifacts folder.
//
//   node web/test/browser_test.mjs [--build build/web] [--artifacts build/web-test]
//
// Input goes through the browser's own event path (touch events from the DevTools protocol,
// Playwright's mouse), so the page's canvas, SDL and the game's touch library all take part.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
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
// Where the level end's "Continue" and "NEXT" buttons are, as a share of the screen's height.
const BUTTON_Y = 0.8;
// Where the "Settings" button is, as shares of the screen's width and height.
const SETTINGS_X = 0.17;
const SETTINGS_Y = 0.06;

// The game's state (as --dump-state writes it); null before the program has started.
async function state(page) {
  const text = await page.evaluate(() =>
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
  await page.screenshot({ path: join(artifacts, name) });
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

const server = await startServer({ root: build, port: 0 });
const errors = [];
const watch = (page) => {
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
};

const phone = await launch({
  viewport: PHONE,
  deviceScaleFactor: 2,
  isMobile: true,
  hasTouch: true,
});
try {
  const page = phone.context.pages()[0] ?? (await phone.context.newPage());
  watch(page);
  // The Web Audio contexts the page makes (emscripten's OpenAL makes one for the game's device).
  await page.addInitScript(() => {
    const Native = window.AudioContext;
    window.audioContexts = [];
    window.AudioContext = class extends Native {
      constructor(...options) {
        super(...options);
        window.audioContexts.push(this);
      }
    };
  });

  // 1. Loading: the content is held back until the loading bar has been seen.
  let release;
  const held = new Promise((done) => (release = done));
  await page.route(/\/index\.data$/, async (route) => {
    await held;
    await route.continue();
  });
  await page.goto(server.url);
  await page.waitForSelector('#loading #bar', { state: 'visible' });
  await page.waitForTimeout(300);
  await shot(page, '01-loading.png');
  assert.equal(await state(page), null, 'the game must not run before its content is loaded');
  const shown = Number(await page.getAttribute('#loading', 'aria-valuenow'));
  assert.ok(shown < 90, `the loading bar shows ${shown}% with the content still on its way`);
  release();

  // 2. The start screen, filling the phone's screen upright.
  let s = await waitForState(page, 'the start screen', onTop('MainMenu'), 20000);
  await page.waitForSelector('#loading', { state: 'hidden' });
  await shot(page, '02-start.png');
  assert.deepEqual(await page.locator('#canvas').boundingBox(), { x: 0, y: 0, ...PHONE });
  assert.equal(s.flags.GameHasStarted, false);
  assert.equal(s.store.LevelNumber, 1, 'a new player starts at level 1');
  assert.ok(
    s.log.some((l) => l.text.startsWith('Audio: OpenAL device')),
    `the browser's OpenAL must open a device; log: ${JSON.stringify(s.log)}`,
  );

  // 3. A drag to the right starts the run and steers the runner right, one to the left steers
  // it left.
  const touch = await finger(page);
  const y = PHONE.height * DRAG_AREA_Y;
  await touch.down(PHONE.width / 2, y);
  await touch.move(PHONE.width / 2 + 50, y);
  s = await waitForState(page, 'the run', (x) => x.flags.GameHasStarted && onTop('Game')(x), 5000);
  // The game's sound device is a running Web Audio context (emscripten resumes it on a touch
  // where the browser holds sound back until one; the test's browser does not).
  await page.waitForFunction(
    () => audioContexts.length > 0 && audioContexts.every((c) => c.state === 'running'),
  );
  s = await waitForState(page, 'the runner to go right', (x) => x.runner.position[0] > 0.5, 5000);
  await shot(page, '03-steer-right.png');
  const right = s.runner.position[0];
  await touch.move(PHONE.width / 2 - 70, y, 20);
  const left = (x) => x.runner.position[0] < right - 2;
  s = await waitForState(page, 'the runner to go left', left, 5000);
  await shot(page, '04-steer-left.png');

  // 4. Held in the middle, the runner reaches the finish.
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
  s = await waitForState(page, 'the level end screen', onTop('LevelEndUnlock'), 10000);
  await page.waitForTimeout(1000);
  await shot(page, '05-level-complete.png');

  // 5. Continue, then NEXT lead to the next level's start screen; once the last commit is in
  // IndexedDB, a reload starts from the same save.
  const tap = async () => {
    await touch.down(PHONE.width / 2, PHONE.height * BUTTON_Y);
    await touch.up();
  };
  await tap();
  await waitForState(page, 'the complete screen', onTop('CompleteMenu'), 10000);
  await page.waitForTimeout(1000);
  await shot(page, '06-complete-menu.png');
  await tap();
  s = await waitForState(page, 'the next level', onTop('MainMenu'), 10000);
  assert.equal(s.store.LevelNumberFake, 2, 'the start screen shows level 2 next');
  await shot(page, '07-next-level.png');
  await page.waitForFunction(() => Module.saveSettled() && Module.savesWritten > 0);
  const saved = (await state(page)).store;
  await page.reload();
  s = await waitForState(page, 'the start screen after the reload', onTop('MainMenu'), 20000);
  await shot(page, '08-after-reload.png');
  assert.deepEqual(s.store, saved, 'the reload lost some of the save');
  assert.equal(s.store.LevelNumber, 2);
  assert.equal(s.flags.GameHasStarted, false);
} finally {
  await phone.close();
}

// 6. A desktop window: the game keeps its portrait proportions, centred; the mouse is the pointer.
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
  await shot(page, '09-desktop.png');
  const x = box.x + box.width / 2;
  const y = box.y + box.height * DRAG_AREA_Y;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 40, y, { steps: 10 });
  await waitForState(page, 'a mouse drag to start the run', (s) => s.flags.GameHasStarted, 5000);
  await page.mouse.up();
  await shot(page, '10-desktop-run.png');
  // A click lands where it is meant to in a canvas that does not start at the window's corner.
  await page.mouse.click(box.x + box.width * SETTINGS_X, box.y + box.height * SETTINGS_Y);
  await waitForState(page, 'the settings to open', onTop('Settings'), 5000);
  await shot(page, '11-desktop-settings.png');
} finally {
  await desktop.close();
  await server.close();
}

assert.deepEqual(errors, [], 'the page reported errors');
console.log(`browser test passed; screenshots in ${artifacts}`);
