// The saved values' folder as the browser keeps it: the files of the game's data folder in
// IndexedDB, as the page's persistent file system (IDBFS) lays them out, read and written from
// the page around the game; and a stored database's rows, read with Python's sqlite3.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const DATA_DIR = '/data';

// The browser file system's database: one per mounted folder, one record per file keyed by its
// path. In the page: `files` ([name, bytes]) are put in first (made, if missing, the way the
// file system makes it), then every file it holds is returned.
function inStore(page, files) {
  return page.evaluate(async ({ dir, files }) => {
    const db = await new Promise((resolve, reject) => {
      const request = indexedDB.open(dir, 21);
      request.onupgradeneeded = () => {
        const store = request.result.objectStoreNames.contains('FILE_DATA')
          ? request.transaction.objectStore('FILE_DATA')
          : request.result.createObjectStore('FILE_DATA');
        if (!store.indexNames.contains('timestamp'))
          store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(new Error(`indexedDB.open(${dir}): ${request.error}`));
    });
    const transaction = db.transaction(['FILE_DATA'], 'readwrite');
    const store = transaction.objectStore('FILE_DATA');
    for (const [name, bytes] of files)
      store.put({ timestamp: new Date(), mode: 0o100644, contents: new Uint8Array(bytes) },
        `${dir}/${name}`);
    const found = [];
    store.openCursor().onsuccess = (event) => {
      const cursor = event.target.result;
      if (!cursor) return;
      const key = String(cursor.key);
      if (cursor.value.contents && key.startsWith(dir + '/'))
        found.push([key.slice(dir.length + 1), [...new Uint8Array(cursor.value.contents)]]);
      cursor.continue();
    };
    await new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(new Error(`the stored files: ${transaction.error}`));
    });
    db.close();
    return found;
  }, { dir: DATA_DIR, files: Object.entries(files).map(([name, bytes]) => [name, [...bytes]]) });
}

// Puts `files` ({ name: Buffer }) into the data folder's store of `page`'s origin, before the
// game reads it.
export async function putStoredFiles(page, files) {
  await inStore(page, files);
}

// The files of the data folder's store: { name: Buffer }.
export async function storedFiles(page) {
  const files = {};
  for (const [name, bytes] of await inStore(page, {})) files[name] = Buffer.from(bytes);
  return files;
}

// The rows of a saved values' database, read by SQLite itself from its files ({ name: Buffer }:
// the database and its write-ahead log, which holds the latest commits): { key: value as
// text } (its checksum is a 64-bit integer).
export function databaseRows(files, name, what) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'quorvel-stored-'));
  try {
    for (const suffix of ['', '-wal', '-shm'])
      if (files[name + suffix]) writeFileSync(path.join(dir, name + suffix), files[name + suffix]);
    const run = spawnSync('python3', ['-c', `
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(json.dumps({k: repr(v) for k, v in db.execute('SELECT key, value FROM entries')}))
`, path.join(dir, name)], { encoding: 'utf8' });
    if (run.error) throw new Error(`python3 for ${what}: ${run.error.message}`);
    if (run.status !== 0) throw new Error(`${what} is not a readable database: ${run.stderr.trim()}`);
    return JSON.parse(run.stdout);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
