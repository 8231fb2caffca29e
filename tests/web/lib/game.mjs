// One game page in a fresh phone context: its console, its requests, its trace, and touches
// dispatched through the DevTools protocol as a finger would make them.
import { PHONE } from './browser.mjs';
import { parseTrace } from './road.mjs';

export class GamePage {
  static async open(browser, origin, query = '', options = {}) {
    const context = await browser.newContext({ ...PHONE, ...options });
    const game = new GamePage(context, origin);
    await game.start();
    if (query !== null) await game.goto(query);
    return game;
  }

  constructor(context, origin) {
    this.context = context;
    this.origin = origin;
    this.lines = [];        // every console line, in order: { type, text }
    this.errors = [];       // console errors and uncaught exceptions
    this.foreign = [];      // requests to anywhere but the test server
    this.waiters = new Set();
  }

  async start() {
    this.page = await this.context.newPage();
    this.page.on('console', (message) => this.onLine(message.type(), message.text()));
    this.page.on('pageerror', (error) => this.onLine('pageerror', String(error)));
    this.context.on('request', (request) => {
      const url = request.url();
      if (!url.startsWith(this.origin + '/') && !url.startsWith('data:') && !url.startsWith('blob:'))
        this.foreign.push(url);
    });
    this.cdp = await this.context.newCDPSession(this.page);
  }

  onLine(type, text) {
    const line = { type, text };
    this.lines.push(line);
    if (type === 'error' || type === 'pageerror') this.errors.push(line);
    for (const waiter of this.waiters) waiter(line);
  }

  async goto(query) {
    this.lines.length = 0;
    this.errors.length = 0;
    return this.page.goto(`${this.origin}/index.html${query}`, { waitUntil: 'load' });
  }

  // The first console line (from `since` on) matching `pattern`; fails on a line matching
  // `failOn`, and after `timeout` ms naming what it waited for.
  waitForLine(pattern, { timeout = 120000, failOn = null, since = 0, what = String(pattern) } = {}) {
    return new Promise((resolve, reject) => {
      const check = (line) => {
        if (failOn && failOn.test(line.text)) {
          finish();
          reject(new Error(`while waiting for ${what}, the page logged: ${line.text}`));
          return true;
        }
        const match = pattern.exec(line.text);
        if (match) {
          finish();
          resolve(match);
          return true;
        }
        return false;
      };
      const timer = setTimeout(() => {
        finish();
        const tail = this.lines.slice(-8).map((l) => `  [${l.type}] ${l.text}`).join('\n');
        reject(new Error(`no console line ${what} within ${timeout / 1000} s; the last lines:\n${tail}`));
      }, timeout);
      const finish = () => {
        clearTimeout(timer);
        this.waiters.delete(check);
      };
      for (const line of this.lines.slice(since)) if (check(line)) return;
      this.waiters.add(check);
    });
  }

  async trace() {
    const text = await this.page.evaluate(() => (window.quorvelTrace ? window.quorvelTrace() : ''));
    // the last line may be cut where the C library's buffer ended
    const complete = text.slice(0, text.lastIndexOf('\n') + 1);
    return parseTrace(complete, 'the page\'s trace');
  }

  // Waits, frame by frame of the page, until `predicate(messages)` holds; returns its value.
  async waitForTrace(predicate, { timeout = 120000, what = 'a trace condition' } = {}) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const messages = await this.trace();
      const value = predicate(messages);
      if (value) return value;
      if (Date.now() > deadline) {
        const last = messages.slice(-3).map((m) => JSON.stringify(m)).join('\n  ');
        throw new Error(`the trace never showed ${what} within ${timeout / 1000} s ` +
          `(${messages.length} lines; the last:\n  ${last})`);
      }
      await this.frames(5);
    }
  }

  // Resolves after `count` animation frames of the page (the game's main loop runs on them).
  frames(count) {
    return this.page.evaluate((n) => new Promise((resolve) => {
      let seen = 0;
      const step = () => (++seen >= n ? resolve() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }), count);
  }

  touch(type, x, y) {
    return this.cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
    });
  }

  async tap(x, y) {
    await this.touch('touchStart', x, y);
    await this.frames(2);
    await this.touch('touchEnd', x, y);
    await this.frames(1);
  }

  // A slide from (x0, y) to (x1, y), one move a frame, the finger lifted at the end.
  async swipe(x0, x1, y, moves = 12) {
    await this.touch('touchStart', x0, y);
    await this.frames(1);
    for (let i = 1; i <= moves; i++) {
      await this.touch('touchMove', x0 + ((x1 - x0) * i) / moves, y);
      await this.frames(1);
    }
    await this.touch('touchEnd', x1, y);
    await this.frames(1);
  }

  async waitForFirstFrame(timeout = 120000) {
    await this.page.waitForFunction(() => window.quorvelTimes && window.quorvelTimes.firstFrame,
      null, { timeout, polling: 100 }).catch((error) => {
      throw new Error(`no first frame within ${timeout / 1000} s: ${error.message.split('\n')[0]}` +
        this.describeErrors());
    });
  }

  // The console errors so far, for a failure's message.
  describeErrors() {
    if (this.errors.length === 0) return '';
    return '; console errors:\n' + this.errors.map((e) => `  ${e.text}`).join('\n');
  }

  close() {
    return this.context.close();
  }
}
