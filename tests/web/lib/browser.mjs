// Debian's Chromium, headless, driven through playwright-core (no browser of its own): a phone
// of 360 x 640 CSS pixels at 2 device pixels each, with touch, and WebGL 2 on the software
// renderer.
import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const PHONE = {
  viewport: { width: 360, height: 640 },
  deviceScaleFactor: 2,
  hasTouch: true,
  isMobile: true,
};

// QUORVEL_CHROMIUM, else the first chromium (or chromium-browser) on PATH.
export function findChromium() {
  const setting = process.env.QUORVEL_CHROMIUM;
  if (setting) return setting;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  throw new Error('browser: no chromium on PATH and QUORVEL_CHROMIUM is not set ' +
    '(make web-test installs Debian\'s chromium)');
}

export async function launch() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: [
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist',
      // this machine's network is closed: nothing of the browser's own may try it
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-quic',
      '--no-first-run',
      '--disable-features=Translate,OptimizationHints,MediaRouter',
    ],
  });
}
