// The web build in a real browser: headless Chromium as a phone with touch, against
// build/web/ served on 127.0.0.1. Run by `make web-test`; screenshots go to build/web-test/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import {
  mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync,
} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch } from './lib/browser.mjs';
import { GamePage } from './lib/game.mjs';
import { describeBlankness } from './lib/png.mjs';
import { compareRoads, frameDrift, parseTrace, road, runnerXs } from './lib/road.mjs';
import { serve } from './lib/server.mjs';
import { databaseRows, putStoredFiles, storedFiles } from './lib/stored.mjs';
import { shippedFiles } from './lib/shipped.mjs';

const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const WEB_DIR = path.resolve(process.env.QUORVEL_WEB_DIR || path.join(REPO, 'build/web'));
const OUT_DIR = path.resolve(process.env.QUORVEL_WEB_TEST_OUT || path.join(REPO, 'build/web-test'));
const DESKTOP = path.resolve(process.env.QUORVEL_DESKTOP || path.join(REPO, 'build/dev/src/quorvel'));

// Software WebGL on two cores plays well below 60 frames a second: a bot level can take
// minutes of wall time.
const MINUTE = 60000;
const SESSION_TIMEOUT = 20 * MINUTE;
// The bot's sessions are judged by their trace and log, not their pictures: at one device pixel
// the software renderer draws a quarter of the pixels, and the game, which steps at most 5
// times a frame, comes nearer to real time.
const BOT_PAGE = { deviceScaleFactor: 1 };
const ERROR_LINE = /\[(error|critical)\]/;

// The game's screen in CSS pixels at the phone viewport (it fills it: 360 x 640 is 9:16).
const SCREEN = { width: 360, height: 640 };
// The success window's Next button, from its layout: centred, 320 of 1920 units below the middle.
const NEXT_BUTTON = { x: SCREEN.width / 2, y: SCREEN.height * (0.5 + 320 / 1920) };

let browser;
let server;

before(async () => {
  mkdirSync(OUT_DIR, { recursive: true });
  readFileSync(path.join(WEB_DIR, 'quorvel.wasm'), { flag: 'r' }); // fails naming the file
  server = await serve(WEB_DIR);
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

async function screenshot(game, name) {
  const file = path.join(OUT_DIR, name);
  const png = await game.page.screenshot({ path: file });
  return { file, png, ...describeBlankness(png) };
}

// Screenshots until one is not blank (the first frames may still be the page's background).
async function waitForDrawnScreen(game, name, timeout = 2 * MINUTE) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const shot = await screenshot(game, name);
    if (!shot.blank) return shot;
    if (Date.now() > deadline)
      assert.fail(`${name}: the screen stayed blank for ${timeout / 1000} s ` +
        `(${shot.colours} colours, the commonest on ${(shot.commonestShare * 100).toFixed(1)} %)` +
        game.describeErrors());
    await game.frames(10);
  }
}

function assertClean(game, what) {
  assert.deepEqual(game.errors.map((e) => e.text), [], `${what}: console errors`);
  assert.deepEqual(game.foreign, [], `${what}: requests beyond the game's own files`);
}

test('the page loads with no console error and draws the start window', { timeout: 5 * MINUTE },
  async () => {
    const game = await GamePage.open(browser, server.origin, '');
    try {
      await game.waitForFirstFrame();
      const shot = await waitForDrawnScreen(game, 'start-window.png');
      assertClean(game, 'loading the page');

      const layout = await game.page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        const box = canvas.getBoundingClientRect();
        const style = getComputedStyle(canvas);
        return {
          css: [box.width, box.height],
          buffer: [canvas.width, canvas.height],
          scrolls: document.documentElement.scrollHeight > innerHeight ||
            document.documentElement.scrollWidth > innerWidth,
          touchAction: style.touchAction,
          userSelect: getComputedStyle(document.body).userSelect,
          manifest: document.querySelector('link[rel=manifest]').href,
        };
      });
      assert.deepEqual(layout.css, [360, 640], 'the canvas fills the portrait viewport');
      assert.deepEqual(layout.buffer, [720, 1280], 'the drawing buffer is at 2 device pixels');
      assert.equal(layout.scrolls, false, 'the page scrolls');
      assert.equal(layout.touchAction, 'none', 'touch-action of the canvas');
      assert.equal(layout.userSelect, 'none', 'user-select of the page');

      const manifest = await (await fetch(layout.manifest)).json();
      for (const icon of manifest.icons) {
        const response = await fetch(new URL(icon.src, layout.manifest));
        assert.equal(response.status, 200, `manifest icon ${icon.src}`);
      }

      // A landscape screen letterboxes the game at its shape; the buffer stays capped at 2.
      await game.page.setViewportSize({ width: 640, height: 360 });
      await game.page.waitForFunction(() => {
        const box = document.getElementById('canvas').getBoundingClientRect();
        return box.height === 360 && box.width === 202;
      }, null, { timeout: 30000, polling: 100 }).catch(async () => {
        const box = await game.page.evaluate(() =>
          JSON.stringify(document.getElementById('canvas').getBoundingClientRect()));
        assert.fail(`landscape: the canvas is not letterboxed to 202 x 360 in the middle: ${box}`);
      });
      const land = await game.page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        const box = canvas.getBoundingClientRect();
        return { left: box.left, buffer: [canvas.width, canvas.height] };
      });
      assert.equal(land.left, 219, 'landscape: the canvas is centred');
      assert.deepEqual(land.buffer, [404, 720], 'landscape: the drawing buffer');
      await game.frames(10);
      await screenshot(game, 'start-window-landscape.png');
      assertClean(game, 'the landscape screen');
      assert.ok(!shot.blank);
    } finally {
      await game.close();
    }
  });

test('a level played by touch: tap, slides that steer, a hold in the finale, success',
  { timeout: SESSION_TIMEOUT }, async (t) => {
    const game = await GamePage.open(browser, server.origin, '?trace=1&seed=7');
    try {
      await game.waitForFirstFrame();
      await waitForDrawnScreen(game, 'touch-start.png');
      const middle = { x: SCREEN.width / 2, y: SCREEN.height / 2 };
      // the start window's tap area covers the screen
      await game.tap(middle.x, middle.y);
      await game.waitForTrace((m) => m.some((x) => x.code === 102),
        { what: '102 Walk after the tap on the start window' });
      await screenshot(game, 'walk.png');

      // Left alone, the runner walks level 1's middle lane through pickups that pass the judge;
      // where a slide leaves it would depend on how fast the browser draws, so the slides come
      // after the judge, on the walk to the end of the path, where they still steer.
      await game.waitForTrace((m) => m.some((x) => x.code === 7 || x.code === 106),
        { what: '7 AfterEnd (the judge passed)', timeout: 10 * MINUTE });
      const judged = await game.trace();
      assert.ok(!judged.some((x) => x.code === 106), 'the run failed at the judge (106 Fail)');

      // The walk from the judge to the end of the path is a few hundred steps, and a slow
      // software renderer runs five of them a drawn frame: both slides go at once, a few moves
      // each, and the trace is read after them.
      const from = (await game.trace()).length;
      await game.swipe(middle.x, middle.x + 90, middle.y, 4);
      await game.swipe(middle.x, middle.x - 90, middle.y, 4);
      const moved = await game.waitForTrace((m) => {
        const xs = runnerXs(m.slice(from));
        if (xs.length === 0) return false;
        const start = xs[0].x;
        let peak = 0;
        for (let i = 1; i < xs.length; i++) if (xs[i].x > xs[peak].x) peak = i;
        if (xs[peak].x < start + 10) return false;
        const back = xs.slice(peak + 1).find((p) => p.x < xs[peak].x - 10);
        return back && { start, right: xs[peak].x, left: back.x };
      }, { what: 'the runner moved right after the slide to the right, then left after the ' +
        'slide to the left (5 UpdateUIPos)' });
      t.diagnostic(`the runner's screen x: ${moved.start.toFixed(1)}, after the slide to the ` +
        `right ${moved.right.toFixed(1)}, after the slide to the left ${moved.left.toFixed(1)}`);

      // The runner walks on to the end of the path and waits for a press that starts there:
      // press, and lift again when no launch followed, until one does.
      let launched = false;
      for (let attempt = 0; attempt < 400 && !launched; attempt++) {
        await game.touch('touchStart', middle.x, middle.y);
        for (let f = 0; f < 6 && !launched; f++) {
          await game.frames(5);
          launched = (await game.trace()).some((x) => x.code === 801 || x.code === 802);
        }
        if (!launched) await game.touch('touchEnd', middle.x, middle.y);
      }
      assert.ok(launched, 'no press at the end of the path launched the finale (801/802)');
      await screenshot(game, 'finale.png');
      // Hold through the finale: it ends on a board (107 Success), or when the gauge stops
      // draining (8 Cost lines stop), whichever the trace shows first.
      let costs = -1;
      await game.waitForTrace((m) => {
        if (m.some((x) => x.code === 107 || x.code === 106)) return true;
        const n = m.filter((x) => x.code === 8).length;
        const still = n === costs;
        costs = n;
        return still && n > 0;
      }, { what: 'the end of the finale', timeout: 5 * MINUTE });
      await game.touch('touchEnd', middle.x, middle.y);

      // The success window comes 3 s after the landing: tap Next until the level is banked.
      const since = game.lines.length;
      const won = game.waitForLine(/level 1: way \w+, (won|failed), (board x\d+|no board)/,
        { since, timeout: 5 * MINUTE, what: 'the level\'s result line after Next' });
      let result = null;
      won.then((m) => { result = m; }, () => {});
      for (let attempt = 0; attempt < 600 && !result; attempt++) {
        await game.tap(NEXT_BUTTON.x, NEXT_BUTTON.y);
        await game.frames(10);
      }
      const line = await won;
      assert.equal(line[1], 'won', `the touch-played level: ${line[0]}`);
      t.diagnostic(line[0]);
      assertClean(game, 'the touch-played level');
    } finally {
      await game.close();
    }
  });

// The page turned hidden as a phone does when another app comes up (the browser keeps
// drawing here, so a game that did not pause would go on stepping).
function setHidden(game, hidden) {
  return game.page.evaluate((on) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => on });
    Object.defineProperty(document, 'visibilityState', {
      configurable: true, get: () => (on ? 'hidden' : 'visible'),
    });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('hiding the page pauses the walk; Esc plays on', { timeout: 10 * MINUTE }, async () => {
  const game = await GamePage.open(browser, server.origin, '?trace=1&seed=7');
  try {
    await game.waitForFirstFrame();
    await waitForDrawnScreen(game, 'pause-start.png');
    await game.tap(SCREEN.width / 2, SCREEN.height / 2);
    await game.waitForTrace((m) => runnerXs(m).length >= 30,
      { what: 'thirty steps of the walk after the tap' });
    const lastFrame = async () => (await game.trace()).at(-1).frame;
    await setHidden(game, true);
    await game.frames(10);
    const hidden = await lastFrame();
    // Sixty drawn frames step the game sixty times or more, and the trace would grow by as
    // many lines: it holds still only when the game stands.
    await game.frames(60);
    const later = await lastFrame();
    assert.equal(later, hidden, `the game stepped on from frame ${hidden} to ${later} while the ` +
      'page was hidden');
    await setHidden(game, false);
    await game.page.keyboard.press('Escape');
    await game.waitForTrace((m) => m.at(-1).frame > later,
      { what: `steps after frame ${later} once shown again and Esc pressed` });
    assertClean(game, 'the hidden page');
  } finally {
    await game.close();
  }
});

function desktopTrace(way, levels, seed) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'quorvel-web-test-'));
  try {
    const file = path.join(dir, 'trace.jsonl');
    const run = spawnSync(DESKTOP, ['--headless', '--autoplay', way, '--levels', String(levels),
      '--seed', String(seed), '--trace', file, '--data-dir', path.join(dir, 'data')],
    { encoding: 'utf8', timeout: 5 * MINUTE });
    if (run.error) throw new Error(`desktop build ${DESKTOP}: ${run.error.message}`);
    assert.equal(run.status, 0, `desktop build ${DESKTOP} ${way}: exit ${run.status}\n${run.stderr}`);
    return readFileSync(file, 'utf8');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// After its session, the page is reloaded: the game must start from the level and coins the
// session committed, which the browser's store has taken once no sync is running.
async function assertReloadKeepsTheStore(t, game, { level, coins }) {
  assert.ok(level > 1 && coins > 0, `the session stored level ${level}, coins ${coins}`);
  await game.page.waitForFunction(() => window.quorvelPendingSyncs() === 0, null,
    { timeout: MINUTE, polling: 50 });
  const since = game.lines.length;
  await game.page.reload({ waitUntil: 'load' });
  const next = await game.waitForLine(
    /autoplay: level (\d+) .*coins banked (\d+) \(total (\d+)\)/,
    { since, timeout: SESSION_TIMEOUT / 2, failOn: ERROR_LINE,
      what: 'the level played after the reload' });
  assert.equal(Number(next[1]), level, `after the reload the game played level ${next[1]}`);
  assert.equal(Number(next[3]) - Number(next[2]), coins,
    `after the reload the coin total started at ${Number(next[3]) - Number(next[2])}`);
  t.diagnostic(`stored before the reload: level ${level}, coins ${coins}; after it: ${next[0]}`);
}

for (const way of ['fly', 'swim']) {
  const reloads = way === 'fly';
  test(`the bot wins two levels the ${way} way from the URL, on the desktop build's road` +
    (reloads ? '; a reload keeps the level and coins committed before it' : ''),
    { timeout: SESSION_TIMEOUT }, async (t) => {
      const seed = 3;
      const game = await GamePage.open(browser, server.origin,
        `?autoplay=${way}&levels=2&seed=${seed}&trace=1`, BOT_PAGE);
      try {
        const done = await game.waitForLine(
          /autoplay: won (\d+) of 2 levels .*stored level (\d+), coins (\d+)/, {
            timeout: SESSION_TIMEOUT - MINUTE, failOn: ERROR_LINE,
            what: `"autoplay: won 2 of 2 levels" (${way})`,
          });
        assert.equal(done[1], '2', `the bot's ${way} session: ${done[0]}`);
        const text = await game.page.evaluate(() => window.quorvelTrace());
        writeFileSync(path.join(OUT_DIR, `trace-${way}.jsonl`), text);
        const desktop = desktopTrace(way, 2, seed);
        writeFileSync(path.join(OUT_DIR, `trace-${way}-desktop.jsonl`), desktop);
        const web = road(parseTrace(text, `the web ${way} trace`));
        const native = road(parseTrace(desktop, `the desktop ${way} trace`));
        const difference = compareRoads(web, native);
        assert.equal(difference, null, `${way}, seed ${seed}: ${difference}`);
        const drift = frameDrift(web, native);
        t.diagnostic(`${done[0]}; the road's ${web.length} steps agree with the desktop build's ` +
          `(${drift.differing} of them in another walk frame, by at most ${drift.most})`);
        if (reloads) {
          await assertReloadKeepsTheStore(t, game,
            { level: Number(done[2]), coins: Number(done[3]) });
        }
        assertClean(game, `the bot's ${way} session`);
      } finally {
        await game.close();
      }
    });
}

// A good store of the desktop build's, after one won level: { 'saved_values.db': ..., '.bak': ... }.
function desktopStore() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'quorvel-web-store-'));
  try {
    const run = spawnSync(DESKTOP, ['--headless', '--autoplay', 'fly', '--levels', '1', '--seed', '5',
      '--data-dir', dir], { encoding: 'utf8', timeout: 5 * MINUTE });
    if (run.error) throw new Error(`desktop build ${DESKTOP}: ${run.error.message}`);
    assert.equal(run.status, 0, `desktop build ${DESKTOP}: exit ${run.status}\n${run.stderr}`);
    return readFileSync(path.join(dir, 'saved_values.db.bak'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test('a damaged store in the browser is kept aside with a warning, and play and saves go on',
  { timeout: 5 * MINUTE }, async () => {
    const copy = desktopStore();
    const saved = databaseRows({ 'saved_values.db': copy }, 'saved_values.db',
      'the desktop build\'s store');
    // the database's header written over: SQLite no longer takes it for a database
    const damaged = Buffer.from(copy);
    damaged.write('this store was damaged on its way to the disk'.padEnd(100, '.'), 0, 'latin1');
    const game = await GamePage.open(browser, server.origin, null);
    try {
      await game.page.goto(`${server.origin}/manifest.webmanifest`);
      await putStoredFiles(game.page, { 'saved_values.db': damaged, 'saved_values.db.bak': copy });
      await game.goto('?trace=1');
      const warned = await game.waitForLine(new RegExp('saved values: \'/data/saved_values\\.db\' ' +
        'is damaged .*; moved it aside to \'/data/(saved_values\\.db\\.corrupt-[^\']+)\'; ' +
        'restored (\\d+) values from the last good copy'),
      { what: 'the warning that the damaged store was moved aside and restored from its copy' });
      const line = game.lines.find((l) => l.text === warned.input);
      assert.equal(line.type, 'warning', `the damaged store's line is a console ${line.type}`);
      assert.equal(Number(warned[2]), Object.keys(saved).filter((k) => k !== '#checksum').length,
        warned[0]);

      // play goes on: the start window takes a tap and the walk begins
      await game.waitForFirstFrame();
      await game.tap(SCREEN.width / 2, SCREEN.height / 2);
      await game.waitForTrace((m) => m.some((x) => x.code === 102),
        { what: '102 Walk after the tap on the start window' });

      // The browser's store took it all: the damaged file as it was found, beside the values
      // written again into a fresh file.
      await game.page.waitForFunction(() => window.quorvelPendingSyncs() === 0, null,
        { timeout: MINUTE, polling: 50 });
      const files = await storedFiles(game.page);
      assert.ok(files[warned[1]], `no ${warned[1]} in the browser's store; it holds ` +
        Object.keys(files).join(', '));
      assert.ok(files[warned[1]].equals(damaged), `${warned[1]} is not the damaged file`);
      assert.deepEqual(databaseRows(files, 'saved_values.db', 'the stored saved_values.db'), saved,
        'the values written into the fresh file');
      assertClean(game, 'the damaged store');
    } finally {
      await game.close();
    }
  });

test('a URL parameter the browser does not take is named in a warning', async () => {
  const game = await GamePage.open(browser, server.origin, '?replay=run.txt&seed=7&fps=30&trace=1');
  try {
    const warning = (name) => new RegExp(`"${name}" is not supported`);
    for (const name of ['replay', 'fps'])
      await game.waitForLine(warning(name), { timeout: 30000, what: `a warning naming ${name}` });
    // the page warns of them all at once, before the game starts
    for (const name of ['seed', 'trace'])
      assert.ok(!game.lines.some((l) => warning(name).test(l.text)), `a warning naming ${name}`);
    assert.ok(game.lines.filter((l) => /is not supported/.test(l.text))
      .every((l) => l.type === 'warning'), 'the lines naming them are console warnings');
  } finally {
    await game.close();
  }
});

test('offline, the installed page still starts', { timeout: 10 * MINUTE }, async () => {
  const game = await GamePage.open(browser, server.origin, '');
  try {
    await game.waitForFirstFrame();
    // Installed: the worker controls the page and its cache holds every file of the build.
    await game.page.evaluate(() => navigator.serviceWorker.ready);
    // the worker keeps itself apart from the caches
    const files = shippedFiles(REPO).filter((file) => file !== 'sw.js');
    const cached = await game.page.evaluate(async () => {
      const names = await caches.keys();
      const urls = [];
      for (const name of names) {
        for (const request of await (await caches.open(name)).keys())
          urls.push(new URL(request.url).pathname.slice(1));
      }
      return urls;
    });
    const missing = files.filter((file) => !cached.includes(file));
    assert.deepEqual(missing, [], 'files of the build the offline copy lacks');

    await game.context.setOffline(true);
    server.refuse(true);
    try {
      const response = await game.goto('').catch((error) => {
        assert.fail(`offline: the installed page did not load: ${error.message.split('\n')[0]}`);
      });
      assert.ok(response && response.fromServiceWorker(), 'offline: the page did not come from ' +
        'the service worker');
      await game.waitForFirstFrame();
      await waitForDrawnScreen(game, 'offline-start.png');
      assertClean(game, 'the offline start');
    } finally {
      server.refuse(false);
      await game.context.setOffline(false);
    }
  } finally {
    await game.close();
  }
});

test('the page\'s icons are the packaged ones', () => {
  const web = path.join(REPO, 'web/icons');
  for (const name of readdirSync(web)) {
    const packaged = readFileSync(path.join(REPO, 'packaging/icons', name));
    assert.ok(readFileSync(path.join(web, name)).equals(packaged),
      `web/icons/${name} differs from packaging/icons/${name} (copy it again after make icon)`);
  }
});
