// The files a phone downloads: every file of the repo's page folder (web/, copied into the
// build as it is) and the module's three files.
import { readdirSync, statSync } from 'node:fs';
import path from 'node:path';

export const MODULE_FILES = ['quorvel.js', 'quorvel.wasm', 'quorvel.data'];

export function shippedFiles(repo) {
  const page = path.join(repo, 'web');
  return readdirSync(page, { recursive: true })
    .filter((file) => statSync(path.join(page, file)).isFile())
    .concat(MODULE_FILES)
    .sort();
}
