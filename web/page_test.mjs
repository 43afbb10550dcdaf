// The page in headless Chromium, played through input events: build-web/ as scripts/web builds
// it, served on 127.0.0.1. The PC's screen is read through the page's read-only text view
// (nbPage.screenText()), the speaker through the log of tones it scheduled (nbPage.tones).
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
const open = async (path, metrics = null) => {
  const page = await browser.open('about:blank');
  opened.push(page);
  if (metrics !== null) {
    await page.send('Emulation.setDeviceMetricsOverride', { mobile: false, ...metrics });
  }
  await page.send('Page.navigate', { url: `${site.origin}${path}` });
  await page.waitFor("typeof nbPage !== 'undefined'");
  return page;
};
afterEach(async () => {
  while (opened.length > 0) await opened.pop().close();
});

const BOARD_SHOWN = 'nbPage.firstBoardMs !== null';
const ENDED = "document.getElementById('status').textContent.includes('exit code')";
const screenText = (page) => page.evaluate('nbPage.screenText()');
const screenLines = async (page) => (await screenText(page)).split('\n');
const status = (page) => page.evaluate("document.getElementById('status').textContent");
const consoleText = (page) => page.evaluate("document.getElementById('console').textContent");
const tones = (page) => page.evaluate('nbPage.tones');

async function pressKey(page, key, modifiers = 0) {
  const text = key.length === 1 ? key : key === 'Enter' ? '\r' : undefined;
  const code = key.length === 1 ? `Key${key.toUpperCase()}` : key;
  await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key, code, text, modifiers });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, modifiers });
}

// The middle of a cell of the PC's screen in the page's CSS pixels, from where the canvas stands.
async function cellCentre(page, column, row) {
  return page.evaluate(`(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    const columns = nbPage.screenText().split('\\n')[0].length;
    return { x: box.left + (${column} + 0.5) * box.width / columns,
             y: box.top + (${row} + 0.5) * box.height / 25 };
  })()`);
}

// A click as the player makes it: the browser's own pointer events, one after the other.
async function click(page, column, row) {
  const { x, y } = await cellCentre(page, column, row);
  const at = { x, y, button: 'left', clickCount: 1 };
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...at });
  await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...at });
}

// Press and release in one task of the page: a click quicker than the program's look at the
// mouse, made by a script.
async function quickClick(page, column, row) {
  const { x, y } = await cellCentre(page, column, row);
  await page.evaluate(`(() => {
    const canvas = document.getElementById('screen');
    const at = { clientX: ${x}, clientY: ${y}, bubbles: true, button: 0, pointerId: 7 };
    canvas.dispatchEvent(new PointerEvent('pointermove', at));
    canvas.dispatchEvent(new PointerEvent('pointerdown', at));
    canvas.dispatchEvent(new PointerEvent('pointerup', at));
  })()`);
}

// The turn's target (right of the board, below "Target:"), the board cell that shows it and one
// that does not.
function findTarget(lines) {
  const label = lines.findIndex((l) => l.includes('Target:'));
  assert.ok(label >= 0, `no target box in\n${lines.join('\n')}`);
  const boxLine = lines.slice(label + 1).find((l) => /\d/.test(l.slice(24)));
  const target = boxLine.slice(24).match(/\d+/)[0];
  let hit = null;
  let miss = null;
  for (let row = 0; row < lines.length; ++row) {
    for (const m of lines[row].slice(0, 24).matchAll(/\d+/g)) {
      if (m[0] === target) hit = { column: m.index, row };
      else if (miss === null) miss = { column: m.index, row };
    }
  }
  assert.ok(hit !== null, `target ${target} is not on the board`);
  return { target, hit, miss };
}

// The lengths (ms) between consecutive scheduled tones from index `from` on, and their
// frequencies.
const lengthsOf = (log, from, count) =>
  log.slice(from + 1, from + count).map((t, i) => (t[0] - log[from + i][0]) * 1000);
const hzOf = (log, from, count) => log.slice(from, from + count).map((t) => t[1]);
// Lengths as the program asked for them. A tune's first note starts by the real clock, and its
// delay starts when the program gets to it: that note may be longer than asked by the time in
// between (a step or two of the page's clock, which browsers coarsen to 0.1 ms, more on a busy
// machine). Every later change follows the one before exactly.
function assertLengths(actual, expected) {
  assert.equal(actual.length, expected.length);
  const off = actual.map((a, i) => [i, a, expected[i]]).filter(([i, a, e]) =>
    a < e - 0.001 || a > e + (i === 0 ? 1.001 : 0.001));
  assert.deepEqual(off, [], `[index, length, asked]: ${JSON.stringify(actual)}`);
}

test('the page shows the board at 4:3, crisp, and asks for nothing from elsewhere', async () => {
  const page = await open('/');
  await page.waitFor(BOARD_SHOWN);
  const lines = await screenLines(page);
  assert.equal(lines[0].length, 40);
  assert.match(lines.join('\n'), /Best time:/);
  const look = await page.evaluate(`(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return { width: box.width, height: box.height, rendering: getComputedStyle(canvas).imageRendering,
             footer: document.getElementById('footer').textContent };
  })()`);
  assert.ok(Math.abs(look.width * 3 - look.height * 4) <= 4, JSON.stringify(look));
  assert.equal(look.rendering, 'pixelated');
  assert.match(look.footer, /default8x16 .*console-data.*GPL version 2/);
  assert.ok(page.requests.length >= 3, page.requests.join(' '));
  for (const url of page.requests) assert.ok(url.startsWith(site.origin), url);
});

test('a whole game: a miss buzzes, a hit plays the tune and asks, y plays on, Escape ends',
     async () => {
  const page = await open('/');
  await page.waitFor(BOARD_SHOWN);
  const first = findTarget(await screenLines(page));

  await click(page, first.miss.column, first.miss.row);
  await page.waitFor('nbPage.tones.length >= 4');
  let log = await tones(page);
  // c in octave 5, then in octave 4, 10 ms each, each followed by its 20 ms gap.
  assert.deepEqual(hzOf(log, 0, 4), [523, 0, 261, 0]);
  assertLengths(lengthsOf(log, 0, 4), [10, 20, 10]);

  await new Promise((r) => setTimeout(r, 100));
  await click(page, first.hit.column, first.hit.row);
  await page.waitFor("nbPage.screenText().includes('y/n?')");
  const asked = await screenLines(page);
  const label = asked.findIndex((l) => l.includes('Best time:'));
  assert.match(asked[label + 2], /\d+\.\d\d/, asked.join('\n'));
  // Fourteen notes of 150 ms, each followed by 20 ms, and 200 ms more after the seventh.
  await page.waitFor('nbPage.tones.length >= 4 + 28');
  log = await tones(page);
  const tune = log.slice(4);
  assert.equal(tune.length, 28, JSON.stringify(tune));
  for (let i = 0; i < 28; i += 2) assert.ok(tune[i][1] > 0 && tune[i + 1][1] === 0, `note ${i / 2}`);
  const expected = [];
  for (let note = 0; note < 14; ++note) {
    expected.push(150);
    if (note < 13) expected.push(note === 6 ? 220 : 20);
  }
  assertLengths(lengthsOf(tune, 0, 28), expected);

  await pressKey(page, 'y');
  await pressKey(page, 'Enter');
  await page.waitFor("!nbPage.screenText().includes('y/n?')");
  await pressKey(page, 'Escape');
  await page.waitFor(ENDED);
  assert.equal(await status(page), 'The program ended with exit code 0.');
  assert.match(await consoleText(page), /Bye, bye \.\.\.  DATE: .*   ELAPSED: /);
  assert.equal(await page.evaluate("document.getElementById('screen').hidden"), true);
  assert.equal(await page.evaluate("document.getElementById('again').hidden"), false);
  // The program is over: its keys are the browser's again.
  assert.equal(await page.evaluate(`(() => {
    const e = new KeyboardEvent('keydown', { key: 'a', code: 'KeyA', bubbles: true, cancelable: true });
    window.dispatchEvent(e);
    return e.defaultPrevented;
  })()`), false);
});

test('the cell is found from where the canvas stands and how large it shows', async () => {
  // 1.5 device pixels to a CSS pixel, and a window no whole multiple of the picture fits.
  const page = await open('/', { width: 700, height: 480, deviceScaleFactor: 1.5 });
  await page.waitFor(BOARD_SHOWN);
  const { hit } = findTarget(await screenLines(page));
  await click(page, hit.column, hit.row);
  await page.waitFor("nbPage.screenText().includes('y/n?')");
});

test('a click is timed by its event, however late a busy page hands it on', async () => {
  const page = await open('/');
  await page.waitFor(BOARD_SHOWN);
  const { hit } = findTarget(await screenLines(page));
  const { x, y } = await cellCentre(page, hit.column, hit.row);
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  // The page's main thread is busy for 300 ms when the click comes.
  await page.evaluate(`setTimeout(() => {
    const until = performance.now() + 300;
    while (performance.now() < until) {}
  }, 20), true`);
  await new Promise((r) => setTimeout(r, 100));
  const at = { x, y, button: 'left', clickCount: 1 };
  page.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...at });
  page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...at });
  await page.waitFor("nbPage.screenText().includes('y/n?')");
  const [[reading, event, taken]] = await page.evaluate('nbPage.clicks');
  assert.ok(taken - event >= 100, `handed on ${taken - event} ms after the event`);
  assert.ok(Math.abs(reading - event) <= 0.2, `timed ${reading - event} ms after the event`);
});

test('a click quicker than the program looks still scores; n at the question ends', async () => {
  const page = await open('/');
  await page.waitFor(BOARD_SHOWN);
  const { hit } = findTarget(await screenLines(page));
  await quickClick(page, hit.column, hit.row);
  await page.waitFor("nbPage.screenText().includes('y/n?')");
  await pressKey(page, 'n');
  await pressKey(page, 'Enter');
  await page.waitFor(ENDED);
  assert.match(await consoleText(page), /Bye, bye/);
});

test('the browser keeps its own shortcuts; the game takes its keys', async () => {
  const page = await open('/');
  await page.waitFor(BOARD_SHOWN);
  // [key, code, modifiers, taken by the game]
  const cases = [
    ['F5', 'F5', {}, false], ['F11', 'F11', {}, false], ['F12', 'F12', {}, false],
    ['r', 'KeyR', { ctrlKey: true }, false], ['w', 'KeyW', { ctrlKey: true }, false],
    ['t', 'KeyT', { ctrlKey: true }, false], ['l', 'KeyL', { ctrlKey: true }, false],
    ['I', 'KeyI', { ctrlKey: true, shiftKey: true }, false],
    ['Tab', 'Tab', { ctrlKey: true }, false], ['ArrowLeft', 'ArrowLeft', { altKey: true }, false],
    ['Shift', 'ShiftLeft', { shiftKey: true }, false],
    ['a', 'KeyA', {}, true], ['F1', 'F1', {}, true], ['ArrowUp', 'ArrowUp', {}, true],
    ['b', 'KeyB', { ctrlKey: true }, true], ['x', 'KeyX', { altKey: true }, true],
    ['Backspace', 'Backspace', {}, true], ['Tab', 'Tab', {}, true],
  ];
  const taken = await page.evaluate(`${JSON.stringify(cases)}.map(([key, code, mods]) => {
    const e = new KeyboardEvent('keydown', { key, code, ...mods, bubbles: true, cancelable: true });
    window.dispatchEvent(e);
    return e.defaultPrevented;
  })`);
  cases.forEach(([key, , mods, want], i) => {
    assert.equal(taken[i], want, `${JSON.stringify(mods)} ${key}`);
  });
  // None of the game's keys above ends or answers anything in a turn.
  assert.match(await screenText(page), /Target:/);
});

test('with the sound off every note still takes its time', async () => {
  const page = await open('/');
  await page.waitFor(BOARD_SHOWN);
  const { miss } = findTarget(await screenLines(page));
  await page.evaluate("document.getElementById('sound').click()");
  assert.equal(await page.evaluate("document.getElementById('sound').textContent"), 'Sound: off');
  await click(page, miss.column, miss.row);
  await page.waitFor('nbPage.tones.length >= 4');
  assertLengths(lengthsOf(await tones(page), 0, 4), [10, 20, 10]);
});

test('the audio rests in a silence and the next buzz keeps its lengths', async () => {
  const page = await open('/');
  await page.waitFor(BOARD_SHOWN);
  const { miss } = findTarget(await screenLines(page));
  await click(page, miss.column, miss.row);
  await page.waitFor('nbPage.tones.length >= 4');
  await page.waitFor("nbPage.audioState() === 'suspended'", 5000);
  await click(page, miss.column, miss.row);
  await page.waitFor('nbPage.tones.length >= 8');
  const log = await tones(page);
  assert.deepEqual(hzOf(log, 4, 4), [523, 0, 261, 0]);
  assertLengths(lengthsOf(log, 4, 4), [10, 20, 10]);
  assert.ok(log[4][0] >= log[3][0], JSON.stringify(log));
  await page.waitFor("nbPage.audioState() === 'running'", 5000);
});

test('the address gives the command line', async (t) => {
  // [address, what the screen shows]
  const cases = [
    [`/?args=${encodeURIComponent('/?')}`, /Usage: NUMBLITZ/],
    ['/?args=/h', /Usage: NUMBLITZ/],
    ['/?args=/x', /Invalid switch \/x/],
    ['/?args=a+/y', /Invalid switch \/y/],
  ];
  for (const [address, shown] of cases) {
    await t.test(address, async () => {
      const page = await open(address);
      await page.waitFor(ENDED);
      assert.match(await screenText(page), shown);
    });
  }
});

test('opened as a file, the page says why it cannot run', async () => {
  const page = await browser.open(`file://${SITE}/index.html`);
  opened.push(page);
  await page.waitFor("document.getElementById('status').textContent.includes('served over HTTP')");
  assert.match(await status(page), /python3 -m http\.server -d build-web/);
});

test('the help screen\'s cursor keeps blinking after the program has ended', async () => {
  const page = await open('/?args=/h');
  await page.waitFor(ENDED);
  // Eight samples 50 ms apart span at least three of the cursor's phases of 114 ms.
  const looks = await page.evaluate(`(async () => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    const looks = new Set();
    for (let i = 0; i < 8; ++i) {
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let sum = 0;
      for (let k = 0; k < pixels.length; k += 4) sum = (sum * 31 + pixels[k] + pixels[k + 1]) % 1000000007;
      looks.add(sum);
      await new Promise((r) => setTimeout(r, 50));
    }
    return looks.size;
  })()`);
  assert.equal(looks, 2);
});

test('markup in the address stays text', async () => {
  const page = await open(`/?args=${encodeURIComponent('/<img src=x onerror=alert(1)>')}`);
  await page.waitFor(ENDED);
  assert.match(await screenText(page), /Invalid switch \/<img/);
  assert.equal(await page.evaluate("document.querySelector('img') === null"), true);
});
