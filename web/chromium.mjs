// Debian's Chromium driven by playwright-core, the way the browser test and the browser
// benchmarks use it: headless, software WebGL, nothing fetched behind the page's back, a fresh
// profile every launch (so a test's IndexedDB starts empty).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.RUNNER_CHROMIUM || '/usr/bin/chromium';

// Resolves to { context, close() }; options go to the browser context (viewport, touch ...),
// extraArgs to the browser's command line.
export async function launch(contextOptions = {}, extraArgs = []) {
  const profile = mkdtempSync(join(tmpdir(), 'runner-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      ...extraArgs,
    ],
    ...contextOptions,
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
