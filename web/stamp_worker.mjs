// Writes the page's service worker into a built page's folder: web/sw.js with the build's name
// (a digest of every other file of the folder, so any change to the page is a new build) and
// those files, each with the digest of its content as a fetch's integrity takes it.
//   node web/stamp_worker.mjs DIR
import { createHash } from 'node:crypto';
import { readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const TEMPLATE = fileURLToPath(new URL('sw.js', import.meta.url));
const WORKER = 'sw.js';

// Resolves to the build's name.
export async function stampWorker(dir) {
  const files = (await readdir(dir)).filter((f) => f !== WORKER).sort();
  const digest = createHash('sha256');
  const integrity = {};
  for (const file of files) {
    const content = await readFile(join(dir, file));
    digest.update(`${file}\0`);
    digest.update(content);
    integrity[file] = `sha256-${createHash('sha256').update(content).digest('base64')}`;
  }
  const build = `numblitz-${digest.digest('hex').slice(0, 16)}`;
  const template = await readFile(TEMPLATE, 'utf8');
  const stamped = template.replace("const BUILD = 'numblitz-unstamped';", `const BUILD = '${build}';`)
    .replace('const FILES = {};', `const FILES = ${JSON.stringify(integrity)};`);
  if (!stamped.includes(build) || stamped.includes('const FILES = {};')) {
    throw new Error(`${TEMPLATE} has no place for the build's name or files`);
  }
  await writeFile(join(dir, WORKER), stamped);
  return build;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  if (process.argv.length !== 3) {
    console.error('usage: node web/stamp_worker.mjs DIR');
    process.exit(2);
  }
  stampWorker(process.argv[2]).catch((error) => {
    console.error(`stamp_worker.mjs: ${error.message}`);
    process.exitCode = 1;
  });
}
