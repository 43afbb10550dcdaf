// The page in headless Chromium, played through real input events: build-web/ as scripts/web
// builds it, served on 127.0.0.1.
import assert from 'node:assert/strict';
import { after, afterEach, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launch, serve } from './browser.mjs';

const SITE = fileURLToPath(new URL('../build-web', import.meta.url));
let site;
let browser;
before(async () => {
  site = await serve(SITE);
  browser = await launch();
});
after(async () => {
  await browser.close();
  site.close();
});

// A page of its own for each test, closed after it, so no other game runs meanwhile.
const opened = [];
const open = async (path) => {
  const page = await browser.open(`${site.origin}${path}`);
  opened.push(page);
  return page;
};
afterEach(async () => {
  while (opened.length > 0) await opened.pop().close();
});

const SCREEN_SHOWN = "!document.getElementById('screen').hidden";
const ENDED = "document.getElementById('status').textContent.includes('exit code')";
const screenLines = (page) => page.evaluate("document.getElementById('screen').textContent.split('\\n')");
const status = (page) => page.evaluate("document.getElementById('status').textContent");
const consoleText = (page) => page.evaluate("document.getElementById('console').textContent");

async function pressKey(page, key) {
  const text = key.length === 1 ? key : key === 'Enter' ? '\r' : undefined;
  await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key, text });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key });
}

// Clicks the middle of a cell of the PC's screen with the left button, press and release in
// one task of the page: a click quicker than the program's look at the mouse.
function clickCell(page, column, row) {
  return page.evaluate(`(() => {
    const screen = document.getElementById('screen');
    const box = screen.getBoundingClientRect();
    const rows = screen.textContent.split('\\n').length - 1;
    const at = { clientX: box.left + (${column} + 0.5) * box.width / 40,
                 clientY: box.top + (${row} + 0.5) * box.height / rows, bubbles: true, button: 0 };
    screen.dispatchEvent(new MouseEvent('mousemove', at));
    screen.dispatchEvent(new MouseEvent('mousedown', at));
    screen.dispatchEvent(new MouseEvent('mouseup', at));
  })()`);
}

// The turn's target (right of the board, below "Target:") and the board cell that shows it.
function findTarget(lines) {
  const label = lines.findIndex((l) => l.includes('Target:'));
  assert.ok(label >= 0, `no target box in\n${lines.join('\n')}`);
  const boxLine = lines.slice(label + 1).find((l) => /\d/.test(l.slice(24)));
  const target = boxLine.slice(24).match(/\d+/)[0];
  for (let row = 0; row < lines.length; ++row) {
    for (const m of lines[row].slice(0, 24).matchAll(/\d+/g)) {
      if (m[0] === target) return { target, column: m.index, row };
    }
  }
  assert.fail(`target ${target} is not on the board`);
}

test('the page shows the board and asks for nothing from elsewhere', async () => {
  const page = await open('/');
  await page.waitFor(SCREEN_SHOWN);
  const lines = await screenLines(page);
  assert.equal(lines[0].length, 40);
  assert.match(lines.join('\n'), /Best time:/);
  assert.ok(page.requests.length >= 3, page.requests.join(' '));
  for (const url of page.requests) assert.ok(url.startsWith(site.origin), url);
});

test('a click on the target scores, and n at the question ends the game', async () => {
  const page = await open('/');
  await page.waitFor(SCREEN_SHOWN);
  const { column, row } = findTarget(await screenLines(page));
  await clickCell(page, column, row);
  await page.waitFor("document.getElementById('screen').textContent.includes('y/n?')");
  const best = await screenLines(page);
  const label = best.findIndex((l) => l.includes('Best time:'));
  assert.match(best[label + 2], /\d+\.\d\d/, best.join('\n'));
  await pressKey(page, 'n');
  await pressKey(page, 'Enter');
  await page.waitFor(ENDED);
  assert.equal(await status(page), 'The program ended with exit code 0.');
  assert.match(await consoleText(page), /Bye, bye/);
});

test('Escape ends the game with the farewell on the host\'s own screen', async () => {
  const page = await open('/');
  await page.waitFor(SCREEN_SHOWN);
  await pressKey(page, 'Escape');
  await page.waitFor(ENDED);
  assert.equal(await status(page), 'The program ended with exit code 0.');
  assert.match(await consoleText(page), /Bye, bye \.\.\.  DATE: /);
  assert.equal(await page.evaluate(SCREEN_SHOWN), false);
});

test('the address gives the command line: /? shows the help', async () => {
  const page = await open(`/?arg=${encodeURIComponent('/?')}`);
  await page.waitFor(ENDED);
  assert.match((await screenLines(page)).join('\n'), /Usage: NUMBLITZ/);
});
