// The web build measured in headless Chromium as a phone (360 x 640 CSS pixels x 2, software
// WebGL): frames a second in the walk of L5, start-up from navigation to the first frame, and
// the compressed size of what a phone downloads (budget 8 MB), with what dominates it.
//
//   node bench/web_bench.mjs [--size]   (make web-bench; needs build/web/ and build/dev's quorvel;
//                                        --size: the sizes alone, no browser)
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const REPO = path.resolve(here, '..');
const lib = (name) => path.join(REPO, 'tests/web/lib', name);
const { launch } = await import(lib('browser.mjs'));
const { GamePage } = await import(lib('game.mjs'));
const { serve } = await import(lib('server.mjs'));
const { shippedFiles } = await import(lib('shipped.mjs'));

const WEB_DIR = path.resolve(process.env.QUORVEL_WEB_DIR || path.join(REPO, 'build/web'));
const DESKTOP = path.resolve(process.env.QUORVEL_DESKTOP || path.join(REPO, 'build/dev/src/quorvel'));
const BUDGET = 8 * 1024 * 1024;
const RUNS = Number(process.env.WEB_BENCH_RUNS || 3);
const WALK_SECONDS = Number(process.env.WEB_BENCH_WALK_SECONDS || 10);

const kb = (n) => (n / 1024).toFixed(1).padStart(9) + ' KiB';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const brotli = (buffer) => brotliCompressSync(buffer, {
  params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: buffer.length },
}).length;
const gzip = (buffer) => gzipSync(buffer, { level: 9 }).length;

// The wasm file's sections by size (code, data and the rest).
function wasmSections(buffer) {
  const names = { 1: 'type', 2: 'import', 3: 'function', 5: 'memory', 6: 'global', 7: 'export',
    10: 'code', 11: 'data', 0: 'custom (names, debug)' };
  const sizes = {};
  let offset = 8;
  while (offset < buffer.length) {
    const id = buffer[offset++];
    let size = 0, shift = 0, byte;
    do {
      byte = buffer[offset++];
      size |= (byte & 0x7f) << shift;
      shift += 7;
    } while (byte & 0x80);
    const name = names[id] || 'other';
    sizes[name] = (sizes[name] || 0) + size;
    offset += size;
  }
  return sizes;
}

// The packed asset file's parts, from the file list the loader carries in quorvel.js.
function packedAssets(js, data) {
  const parts = {};
  const entry = /"filename":\s*"([^"]+)",\s*"start":\s*(\d+),\s*"end":\s*(\d+)/g;
  for (let m; (m = entry.exec(js));) {
    const folder = m[1].split('/').slice(0, 3).join('/');
    const bytes = data.subarray(Number(m[2]), Number(m[3]));
    const part = parts[folder] || (parts[folder] = { raw: 0, chunks: [] });
    part.raw += bytes.length;
    part.chunks.push(bytes);
  }
  return Object.entries(parts).map(([folder, p]) => {
    const all = Buffer.concat(p.chunks);
    return { folder, raw: p.raw, gzip: gzip(all) };
  }).sort((a, b) => b.gzip - a.gzip);
}

function sizes() {
  console.log('== compressed size (gzip -9 and brotli 11, as a server would send them)');
  const files = shippedFiles(REPO);
  let total = { raw: 0, gzip: 0, brotli: 0 };
  const rows = [];
  for (const file of files) {
    const buffer = readFileSync(path.join(WEB_DIR, file));
    const row = { file, raw: buffer.length, gzip: gzip(buffer), brotli: brotli(buffer) };
    rows.push(row);
    for (const k of Object.keys(total)) total[k] += row[k];
  }
  rows.sort((a, b) => b.gzip - a.gzip);
  for (const r of rows)
    console.log(`${r.file.padEnd(28)} ${kb(r.raw)} raw ${kb(r.gzip)} gzip ${kb(r.brotli)} brotli`);
  console.log(`${'total'.padEnd(28)} ${kb(total.raw)} raw ${kb(total.gzip)} gzip ${kb(total.brotli)} brotli`);
  console.log(`budget 8 MB: gzip ${(total.gzip / BUDGET * 100).toFixed(1)} % of it, ` +
    `${total.gzip <= BUDGET ? 'within' : 'OVER'}; the largest: ${rows[0].file} ` +
    `(${(rows[0].gzip / total.gzip * 100).toFixed(0)} % of the gzip total)`);
  const wasm = path.join(WEB_DIR, 'quorvel.wasm');
  const sections = wasmSections(readFileSync(wasm));
  console.log('quorvel.wasm sections: ' + Object.entries(sections).sort((a, b) => b[1] - a[1])
    .map(([name, size]) => `${name} ${kb(size).trim()}`).join(', '));
  try {
    const parts = packedAssets(readFileSync(path.join(WEB_DIR, 'quorvel.js'), 'utf8'),
      readFileSync(path.join(WEB_DIR, 'quorvel.data')));
    console.log('quorvel.data by folder (gzip): ' +
      parts.map((p) => `${p.folder} ${kb(p.gzip).trim()}`).join(', '));
  } catch (error) {
    console.log('quorvel.data: no file list read (' + error.message + ')');
  }
  return total;
}

async function startUp(browser, origin) {
  console.log(`== start-up: navigation to the first frame drawn (${RUNS} runs, median)`);
  const cold = [], warm = [], ready = [];
  for (let i = 0; i < RUNS; i++) {
    const game = await GamePage.open(browser, origin, null);
    try {
      for (const [list, what] of [[cold, 'first visit'], [warm, 'return visit']]) {
        await game.goto('');
        await game.waitForFirstFrame(5 * 60000);
        const times = await game.page.evaluate(() => window.quorvelTimes);
        list.push(times.firstFrame);
        if (what === 'first visit') ready.push(times.runtimeReady);
        // the offline copy fills in the background on the first visit
        await game.page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
      }
    } finally {
      await game.close();
    }
  }
  console.log(`first visit: runtime ready ${median(ready).toFixed(0)} ms, first frame ` +
    `${median(cold).toFixed(0)} ms (runs: ${cold.map((t) => t.toFixed(0)).join(', ')})`);
  console.log(`return visit (service worker and HTTP cache): first frame ${median(warm).toFixed(0)} ms ` +
    `(runs: ${warm.map((t) => t.toFixed(0)).join(', ')})`);
}

// The saved values of a desktop session that won levels 1 to 4, so the page starts at L5.
function storeAtLevel5() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'quorvel-web-bench-'));
  const run = spawnSync(DESKTOP, ['--headless', '--autoplay', 'fly', '--levels', '4', '--seed', '3',
    '--data-dir', dir], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${DESKTOP}: exit ${run.status}\n${run.stderr}`);
  const files = readdirSync(dir).filter((f) => statSync(path.join(dir, f)).isFile())
    .map((f) => ({ name: f, bytes: [...readFileSync(path.join(dir, f))] }));
  rmSync(dir, { recursive: true, force: true });
  return files;
}

// Writes files into the IndexedDB database the page mounts at /data, as its file system keeps
// them there.
async function seedStore(game, files) {
  await game.page.goto(`${game.origin}/manifest.webmanifest`);
  await game.page.evaluate((entries) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data', 21);
    open.onupgradeneeded = () => {
      const store = open.result.createObjectStore('FILE_DATA');
      store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
      for (const e of entries)
        tx.objectStore('FILE_DATA').put(
          { timestamp: new Date(), mode: 0o100644, contents: new Uint8Array(e.bytes) },
          '/data/' + e.name);
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), files);
}

async function walkFps(browser, origin) {
  console.log(`== frames a second in the walk of L5 (${WALK_SECONDS} s of it, 360 x 640 x 2)`);
  const game = await GamePage.open(browser, origin, null);
  try {
    await seedStore(game, storeAtLevel5());
    await game.goto('?autoplay=fly&levels=1&seed=3&trace=1');
    const level = game.waitForLine(/autoplay: level (\d+) /, { timeout: 30 * 60000 });
    level.catch(() => {}); // awaited below
    await game.waitForTrace((m) => m.some((x) => x.code === 102),
      { what: '102 Walk', timeout: 5 * 60000 });
    await game.frames(30);
    const stepBefore = (await game.trace()).at(-1).frame;
    const sample = await game.page.evaluate((seconds) => new Promise((resolve) => {
      const start = performance.now();
      let frames = 0;
      const tick = () => {
        frames += 1;
        const elapsed = performance.now() - start;
        if (elapsed < seconds * 1000) requestAnimationFrame(tick);
        else resolve({ frames, elapsed });
      };
      requestAnimationFrame(tick);
    }), WALK_SECONDS);
    const steps = (await game.trace()).at(-1).frame - stepBefore;
    const played = (await level)[1];
    const seconds = sample.elapsed / 1000;
    console.log(`L${played === '5' ? 5 : `? (the bot played level ${played})`} walk: ` +
      `${(sample.frames / seconds).toFixed(1)} frames a second (${sample.frames} frames in ` +
      `${seconds.toFixed(1)} s); ${(steps / seconds).toFixed(1)} steps of 1/60 s a second ` +
      '(at most 5 a frame: below 12 frames a second the game runs slow)');
  } finally {
    await game.close();
  }
}

const total = sizes();
if (process.argv.includes('--size')) process.exit(total.gzip > BUDGET ? 1 : 0);
const server = await serve(WEB_DIR);
const browser = await launch();
try {
  await startUp(browser, server.origin);
  await walkFps(browser, server.origin);
} finally {
  await browser.close();
  await server.close();
}
if (total.gzip > BUDGET) process.exitCode = 1;
