// The page in headless Chromium, played through input events: build-web/ as scripts/web builds
// it, served on 127.0.0.1. The PC's screen is read through the page's read-only text view
// (nbPage.screenText()), the speaker through the log of tones it scheduled (nbPage.tones).
import assert from 'node:assert/strict';
import { cp, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, afterEach, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { launch, serve } from './browser.mjs';
import { stampWorker } from './stamp_worker.mjs';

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
// `beforeLoad`: a script the page runs before its own.
const open = async (path, metrics = null, origin = site.origin, beforeLoad = null) => {
  const page = await browser.open('about:blank');
  opened.push(page);
  if (beforeLoad !== null) {
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: beforeLoad });
  }
  if (metrics !== null) {
    await page.send('Emulation.setDeviceMetricsOverride', { mobile: false, ...metrics });
    if (metrics.mobile) {
      await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    }
  }
  await page.send('Page.navigate', { url: `${origin}${path}` });
  await page.waitFor("typeof nbPage !== 'undefined'");
  return page;
};
// A phone held upright: 390 x 844 CSS pixels, 3 device pixels to each, a touch screen.
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, mobile: true };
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

// A tap as a finger makes it: the browser's own touch events, in CSS pixels.
async function tap(page, { x, y }) {
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
const tapCell = async (page, { column, row }) => tap(page, await cellCentre(page, column, row));
// The middle of the page's element that `selector` finds.
const middleOf = (page, selector) => page.evaluate(`(() => {
  const box = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
})()`);
const tapKey = async (page, key) => tap(page, await middleOf(page, `#keys [data-key="${key}"]`));
// A click on the page's element as the mouse makes it.
async function clickOn(page, selector) {
  const { x, y } = await middleOf(page, selector);
  const at = { x, y, button: 'left', clickCount: 1 };
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...at });
  await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...at });
}
const canvasBox = (page) => page.evaluate(`(() => {
  const box = document.getElementById('screen').getBoundingClientRect();
  return { left: box.left, top: box.top, width: box.width, height: box.height };
})()`);
const ASKED = "nbPage.screenText().includes('y/n?')";
const NOT_ASKED = "!nbPage.screenText().includes('y/n?')";
// The share of the canvas's pixels in the colour 0xRRGGBB.
const shareOf = (page, rgb) => page.evaluate(`(() => {
  const canvas = document.getElementById('screen');
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let count = 0;
  for (let k = 0; k < pixels.length; k += 4) {
    if ((pixels[k] << 16 | pixels[k + 1] << 8 | pixels[k + 2]) === ${rgb}) ++count;
  }
  return count / (pixels.length / 4);
})()`);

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
// between (a step or two of the page's clock, which browsers coarsen to 0.1 ms; on a slow,
// loaded machine as long as the page was held up there), but not twice as long. Every later
// change follows the one before exactly.
function assertLengths(actual, expected) {
  assert.equal(actual.length, expected.length);
  const off = actual.map((a, i) => [i, a, expected[i]]).filter(([i, a, e]) =>
    a < e - 0.001 || a > e + (i === 0 ? e - 0.001 : 0.001));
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
  const box = await canvasBox(page);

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
  // The farewell on the canvas, the PC's yellow on black; nothing else of the page moved.
  await page.waitFor("!nbPage.screenText().includes('Target:')");
  await new Promise((r) => setTimeout(r, 100));
  assert.ok(await shareOf(page, 0xFFFF55) > 0.001, 'no yellow text on the canvas');
  assert.ok(await shareOf(page, 0x000000) > 0.9, 'the farewell is not on black');
  assert.deepEqual(await canvasBox(page), box);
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
  // The page's main thread is busy when the click comes, and for 150 ms after it has come.
  await page.evaluate(`setTimeout(() => {
    const giveUp = performance.now() + 10000;
    let until = giveUp;
    for (let now = performance.now(); now < until; now = performance.now()) {
      if (until === giveUp && navigator.scheduling.isInputPending()) until = now + 150;
    }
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

// The page's wall clock from a fixed moment on (the page's Date, which the program's clock
// reads), in UTC: one second before midnight, so that the farewell may come after it.
test('the farewell shows the date and time of a fixed moment, over midnight too', async () => {
  const fixed = Date.UTC(2027, 8, 30, 23, 59, 59);
  const page = await browser.open('about:blank');
  opened.push(page);
  await page.send('Emulation.setTimezoneOverride', { timezoneId: 'UTC' });
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: `(() => {
    const Real = Date;
    const offset = ${fixed} - Real.now();
    class Fixed extends Real {
      constructor(...a) { if (a.length === 0) super(Real.now() + offset); else super(...a); }
      static now() { return Real.now() + offset; }
    }
    globalThis.Date = Fixed;
  })()` });
  await page.send('Page.navigate', { url: `${site.origin}/` });
  await page.waitFor("typeof nbPage !== 'undefined'");
  await page.waitFor(BOARD_SHOWN);
  // The turn goes on over midnight.
  await new Promise((r) => setTimeout(r, 1200));
  await pressKey(page, 'Escape');
  await page.waitFor(ENDED);
  const text = await consoleText(page);
  const m = text.match(new RegExp(
      String.raw` Bye, bye \.\.\.  DATE: (\w{3}) (\d+)-(\w+)-(\d{4}) (\d\d):(\d\d):(\d\d)   ` +
      String.raw`ELAPSED: (\d\d):(\d\d):(\d\d)\.\d\d\n`));
  assert.ok(m, text);
  const months = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August',
                  'September', 'October', 'November', 'December'];
  const [day, month, year, h, min, sec, eh, emin, esec] =
      [m[2], months.indexOf(m[3]), m[4], m[5], m[6], m[7], m[8], m[9], m[10]].map(Number);
  const shown = Date.UTC(year, month, day, h, min, sec);
  const weekdays = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
  assert.equal(m[1], weekdays[new Date(shown).getUTCDay()], m[0]);
  // The moment shown less the time the program ran: the moment it started, cut to the second.
  const started = shown - ((eh * 60 + emin) * 60 + esec) * 1000;
  assert.ok(started >= fixed - 2000 && started <= fixed + 5 * 60000,
            `${m[0]} after ${new Date(fixed).toISOString()}`);
});

// The browser's own shortcuts the README names ("the browser's own shortcuts (Ctrl+R, F5, ...;
// the list is `browserKeeps`"), as [key, code, modifiers], so that the list stays true.
const readmeShortcuts = async () => {
  const readme = await readFile(new URL('../README.md', import.meta.url), 'utf8');
  const named = readme.replace(/\s+/g, ' ').match(/the browser's own shortcuts \(([^;]*); the list/);
  assert.ok(named, 'README names no browser shortcuts');
  return named[1].split(', ').filter((name) => name !== '...').map((name) => {
    const parts = name.split('+');
    const last = parts.pop();
    const mods = {};
    for (const m of parts) mods[{ Ctrl: 'ctrlKey', Shift: 'shiftKey', Alt: 'altKey' }[m]] = true;
    if (last.length === 1) {
      const key = mods.shiftKey ? last.toUpperCase() : last.toLowerCase();
      return [key, `Key${last.toUpperCase()}`, mods];
    }
    const key = ['Left', 'Right', 'Up', 'Down'].includes(last) ? `Arrow${last}` : last;
    return [key, key, mods];
  });
};

test('the browser keeps its own shortcuts; the game takes its keys', async () => {
  const page = await open('/');
  await page.waitFor(BOARD_SHOWN);
  const named = await readmeShortcuts();
  assert.ok(named.length >= 10, JSON.stringify(named));
  // [key, code, modifiers, taken by the game]
  const cases = [
    ...named.map(([key, code, mods]) => [key, code, mods, false]),
    ['d', 'KeyD', { ctrlKey: true }, false], ['f', 'KeyF', { ctrlKey: true }, false],
    ['p', 'KeyP', { ctrlKey: true }, false], ['PageDown', 'PageDown', { ctrlKey: true }, false],
    ['J', 'KeyJ', { ctrlKey: true, shiftKey: true }, false],
    ['Home', 'Home', { altKey: true }, false], ['r', 'KeyR', { metaKey: true }, false],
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

test('Ctrl+Pause is the break key, also as Chromium names it (Cancel)', async (t) => {
  // [key, code]: with Ctrl down Chromium gives the Pause/Break key as Cancel.
  for (const [key, code] of [['Pause', 'Pause'], ['Cancel', 'Pause']]) {
    await t.test(`Ctrl+${key}`, async () => {
      const page = await open('/');
      await page.waitFor(BOARD_SHOWN);
      const ctrl = 2;
      await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key, code, modifiers: ctrl });
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, modifiers: ctrl });
      await page.waitFor(ENDED);
      assert.equal(await status(page), 'The program ended with exit code 255.');
    });
  }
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
      // The same for readers of text.
      assert.match(await consoleText(page), shown);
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
  // Eight samples 50 ms apart span at least three of the cursor's phases of 114 ms. The status
  // tells of the end before the last screen is drawn, with the next frame: the samples begin
  // after it.
  const looks = await page.evaluate(`(async () => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    await new Promise((r) => requestAnimationFrame(r));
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

test('a whole game by touch alone on a phone, and a second after New run', async () => {
  let page = await open('/', PHONE);
  await page.waitFor(BOARD_SHOWN);
  assert.equal(await page.evaluate("getComputedStyle(document.getElementById('keys')).display"),
               'flex');
  let { hit, miss } = findTarget(await screenLines(page));
  await tapCell(page, miss);
  await page.waitFor('nbPage.tones.length >= 4');
  await new Promise((r) => setTimeout(r, 100));
  await tapCell(page, hit);
  await page.waitFor(ASKED);
  // Another turn, then n.
  await tapKey(page, 'y');
  await tapKey(page, 'Enter');
  await page.waitFor(NOT_ASKED);
  ({ hit } = findTarget(await screenLines(page)));
  await tapCell(page, hit);
  await page.waitFor(ASKED);
  await tapKey(page, 'n');
  await tapKey(page, 'Enter');
  await page.waitFor(ENDED);
  assert.match(await consoleText(page), /Bye, bye/);
  // Nothing scrolled or zoomed the page meanwhile.
  assert.deepEqual(await page.evaluate('[scrollX, scrollY, visualViewport.scale]'), [0, 0, 1]);

  await tap(page, await middleOf(page, '#again'));
  await page.waitFor("typeof nbPage !== 'undefined' && nbPage.firstBoardMs !== null && " +
                     "!document.getElementById('status').textContent.includes('exit code')");
  ({ hit } = findTarget(await screenLines(page)));
  await tapCell(page, hit);
  await page.waitFor(ASKED);
  await tapKey(page, 'y');
  await tapKey(page, 'Enter');
  await page.waitFor(NOT_ASKED);
  // Escape from the row ends the game in a turn.
  await tapKey(page, 'Escape');
  await page.waitFor(ENDED);
  assert.match(await consoleText(page), /Bye, bye/);
});

test('on a phone the page does not scroll and the picture offers no menu', async () => {
  // A small phone on its side, where the text beside the picture is longer than the screen.
  const page = await open('/', { width: 568, height: 320, deviceScaleFactor: 2, mobile: true });
  await page.waitFor(BOARD_SHOWN);
  const drag = async ({ x, y }) => {
    await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    for (let step = 1; step <= 10; ++step) {
      await page.send('Input.dispatchTouchEvent',
                      { type: 'touchMove', touchPoints: [{ x, y: y - 15 * step }] });
    }
    await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await new Promise((r) => setTimeout(r, 300));
  };
  await drag(await cellCentre(page, 20, 20));
  await drag(await middleOf(page, '#footer'));
  assert.deepEqual(await page.evaluate('[scrollX, scrollY, visualViewport.scale]'), [0, 0, 1]);
  assert.equal(await page.evaluate(`(() => {
    const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.getElementById('screen').dispatchEvent(e);
    return e.defaultPrevented;
  })()`), true);
});

test('the system keyboard\'s typing is the game\'s, composed or not', async () => {
  const page = await open('/', PHONE);
  await page.waitFor(BOARD_SHOWN);
  let { hit } = findTarget(await screenLines(page));
  await tapCell(page, hit);
  await page.waitFor(ASKED);
  await tap(page, await middleOf(page, '#typing'));
  assert.equal(await page.evaluate('document.activeElement.id'), 'typed');
  // A character typed as text, taken back with the row's Backspace, then y: another turn (x y
  // would have ended the game).
  await page.send('Input.insertText', { text: 'x' });
  await tapKey(page, 'Backspace');
  await page.send('Input.insertText', { text: 'y' });
  await tapKey(page, 'Enter');
  await page.waitFor(NOT_ASKED);
  ({ hit } = findTarget(await screenLines(page)));
  await tapCell(page, hit);
  await page.waitFor(ASKED);
  // n while being composed, then committed: one n.
  await tap(page, await middleOf(page, '#typing'));
  await page.send('Input.imeSetComposition', { text: 'n', selectionStart: 1, selectionEnd: 1 });
  await page.send('Input.insertText', { text: 'n' });
  await pressKey(page, 'Enter');
  await page.waitFor(ENDED);
});

test('the picture is as large as the page allows', async (t) => {
  // [viewport, what the picture must fill]
  const cases = [
    [PHONE, 'the width'],
    [{ width: 1366, height: 657, deviceScaleFactor: 1 }, 'height or width'],
    [{ width: 1920, height: 1080, deviceScaleFactor: 1 }, 'height or width'],
    [{ width: 1280, height: 800, deviceScaleFactor: 1 }, 'height or width'],
  ];
  for (const [viewport, fills] of cases) {
    await t.test(`${viewport.width} x ${viewport.height}`, async () => {
      const page = await open('/', viewport);
      await page.waitFor(BOARD_SHOWN);
      const look = await page.evaluate(`(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return { box: [box.left, box.top, box.right, box.bottom], width: box.width,
                 height: box.height, ratio: devicePixelRatio, scrolls:
                 document.documentElement.scrollHeight > innerHeight,
                 keys: getComputedStyle(document.getElementById('keys')).display };
      })()`);
      const text = JSON.stringify(look);
      const [deviceWidth, deviceHeight] = [look.width * look.ratio, look.height * look.ratio];
      assert.ok(Math.abs(deviceWidth * 3 - deviceHeight * 4) <= 4, text);
      assert.ok(Math.abs(deviceWidth - Math.round(deviceWidth)) < 0.01, text);
      assert.ok(look.box[0] >= 0 && look.box[1] >= 0 && look.box[2] <= viewport.width &&
                look.box[3] <= viewport.height, text);
      assert.equal(look.scrolls, false, text);
      if (fills === 'the width') {
        assert.equal(look.width, viewport.width, text);
      } else {
        assert.ok(look.width >= 0.8 * viewport.width || look.height >= 0.8 * viewport.height, text);
        // A mouse and a keyboard: no on-screen keys.
        assert.equal(look.keys, 'none', text);
      }
    });
  }
});

// The keys the instructions name for an answer to the question ("another turn" or "stop").
const answerKeys = (page, answer) => page.evaluate(`Array.from(document.querySelectorAll(
  '#intro [data-answer=${JSON.stringify(answer)}] kbd'), (k) => k.textContent)`);
// The keys as the player gives them: tapped on the row on a touch screen, else typed.
async function giveKeys(page, keys, touch) {
  for (const key of keys) {
    if (touch) await tapKey(page, key);
    else await pressKey(page, key);
  }
}
// A hit on the turn's target, tapped or clicked, and the question it brings.
async function hitTarget(page, touch) {
  const { hit } = findTarget(await screenLines(page));
  if (touch) await tapCell(page, hit);
  else await click(page, hit.column, hit.row);
  await page.waitFor(ASKED);
}
// What the page shows of the run after a game: the canvas, the chart and each of its parts, the
// numbers, and whatever stands topmost over a grid of points of the picture.
const afterGame = (page) => page.evaluate(`(() => {
  const box = (e) => { const b = e.getBoundingClientRect();
                       return { left: b.left, top: b.top, right: b.right, bottom: b.bottom,
                                width: b.width }; };
  const canvas = document.getElementById('screen');
  const picture = box(canvas);
  const covered = [];
  for (let i = 1; i < 8; ++i) {
    for (let j = 1; j < 8; ++j) {
      const x = picture.left + (i * picture.width) / 8;
      const y = picture.top + (j * (picture.bottom - picture.top)) / 8;
      const top = document.elementFromPoint(x, y);
      if (top !== canvas) covered.push([x, y, top === null ? null : top.tagName + '#' + top.id]);
    }
  }
  const svg = document.getElementById('times-chart');
  const numbers = {};
  for (const pair of document.querySelectorAll('#times [data-number]')) {
    numbers[pair.dataset.number] = pair.querySelector('dd').textContent;
  }
  return { picture, covered, numbers, chart: box(svg),
           parts: Array.from(svg.querySelectorAll('text, circle'), (e) => [e.textContent, box(e)]),
           viewBox: svg.getAttribute('viewBox'), window: [innerWidth, innerHeight],
           below: !document.getElementById('times-below').hidden,
           page: document.documentElement.scrollWidth };
})()`);

test('after three hits and the farewell: the picture as before, the chart whole, the numbers',
     async (t) => {
  // [viewport, a touch screen]
  const cases = [
    [{ width: 320, height: 568, deviceScaleFactor: 2, mobile: true }, true],
    [PHONE, true],
    [{ width: 844, height: 390, deviceScaleFactor: 2, mobile: true }, true],
    [{ width: 800, height: 600, deviceScaleFactor: 1 }, false],
    [{ width: 1280, height: 720, deviceScaleFactor: 1 }, false],
    [{ width: 1366, height: 768, deviceScaleFactor: 1 }, false],
    [{ width: 1920, height: 970, deviceScaleFactor: 1 }, false],
  ];
  for (const [viewport, touch] of cases) {
    await t.test(`${viewport.width} x ${viewport.height}`, async () => {
      const page = await open('/', viewport);
      await page.waitFor(BOARD_SHOWN);
      // The status line empties with the first picture; the picture fits anew at the next frame.
      await page.evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
      const before = await canvasBox(page);
      // Played as the instructions say.
      const again = await answerKeys(page, 'another turn');
      const stop = await answerKeys(page, 'stop');
      assert.deepEqual([again, stop], [['y', 'Enter'], ['n', 'Enter']]);
      for (let turn = 1; turn <= 3; ++turn) {
        await hitTarget(page, touch);
        await giveKeys(page, turn < 3 ? again : stop, touch);
        if (turn < 3) await page.waitFor(NOT_ASKED);
      }
      await page.waitFor(ENDED);
      await page.waitFor("document.getElementById('times-chart') !== null");
      assert.match(await consoleText(page), /Bye, bye/);
      const ended = await afterGame(page);
      const text = JSON.stringify(ended);
      assert.deepEqual(ended.picture, { left: before.left, top: ended.picture.top,
                                        right: before.left + before.width,
                                        bottom: ended.picture.top + before.height,
                                        width: before.width }, text);
      assert.ok(ended.picture.top >= 0 && ended.picture.bottom <= viewport.height, text);
      assert.deepEqual(ended.covered, [], text);
      assert.ok(ended.page <= viewport.width, text);
      // The footer says where the times are when they are not beside the picture.
      assert.equal(ended.below, ended.chart.top >= ended.picture.bottom, text);
      const hundredths = (await page.evaluate('nbTimes.rows')).map((r) => r.hundredths);
      const seconds = (h) => `${Math.floor(h / 100)}.${String(h % 100).padStart(2, '0')} s`;
      const sorted = hundredths.slice().sort((a, b) => a - b);
      assert.deepEqual(ended.numbers, {
        turns: '3', best: seconds(sorted[0]), median: seconds(sorted[1]),
        mean: seconds(Math.round((sorted[0] + sorted[1] + sorted[2]) / 3)), 'last-five': '\u2013',
      });

      // The chart as wide as its column, and whole in the window once scrolled to (with no
      // scrolling beside the picture at 1366 x 768).
      if (viewport.width === 1366) assert.equal(await page.evaluate('scrollY'), 0);
      else await page.evaluate("document.getElementById('times').scrollIntoView({ block: 'end' })");
      const shown = await afterGame(page);
      const inside = (b, within) => b.left >= within.left - 0.5 && b.right <= within.right + 0.5 &&
                                    b.top >= within.top - 0.5 && b.bottom <= within.bottom + 0.5;
      const window = { left: 0, top: 0, right: viewport.width, bottom: viewport.height };
      assert.ok(inside(shown.chart, window), JSON.stringify(shown));
      assert.equal(shown.viewBox.split(' ')[2], String(Math.round(shown.chart.width)));
      for (const [what, b] of shown.parts) assert.ok(inside(b, shown.chart), `${what} ${JSON.stringify(b)}`);
      const texts = shown.parts.map((p) => p[0]);
      for (const title of ['turn', 'seconds', 'median', `best ${seconds(sorted[0]).slice(0, -2)}`]) {
        assert.ok(texts.includes(title), `${title} in ${texts}`);
      }
    });
  }
});

test('every input reaches the game whatever the audio does', async (t) => {
  // [the page's audio, a script that makes it so]
  const cases = [
    ['no AudioContext', 'delete window.AudioContext;'],
    ['a constructor that throws', `window.AudioContext = class {
       constructor() { throw new DOMException('no sound here', 'NotAllowedError'); } };`],
    ['a context that never runs', `window.AudioContext = class {
       constructor() { this.state = 'suspended'; this.currentTime = 0; this.destination = {}; }
       createOscillator() { return { frequency: { setValueAtTime() {} }, connect: (n) => n,
                                     start() {} }; }
       createGain() { return { gain: { value: 0, setValueAtTime() {} }, connect: (n) => n }; }
       resume() { return new Promise(() => {}); }
       suspend() { return new Promise(() => {}); } };`],
  ];
  for (const [audio, script] of cases) {
    await t.test(audio, async () => {
      const page = await open('/', PHONE, site.origin, script);
      await page.waitFor(BOARD_SHOWN);
      // A tap and the row's keys, then a click and the keyboard's keys.
      for (const touch of [true, false]) {
        await hitTarget(page, touch);
        await giveKeys(page, ['y', 'Enter'], touch);
        await page.waitFor(NOT_ASKED);
      }
      await pressKey(page, 'Escape');
      await page.waitFor(ENDED);
    });
  }
});

test('after Sound the next keys still go to the game', async () => {
  const page = await open('/');
  await page.waitFor(BOARD_SHOWN);
  const { hit } = findTarget(await screenLines(page));
  await click(page, hit.column, hit.row);
  await page.waitFor(ASKED);
  await clickOn(page, '#sound');
  assert.equal(await page.evaluate("document.getElementById('sound').textContent"), 'Sound: off');
  await pressKey(page, 'y');
  await pressKey(page, 'Enter');
  await page.waitFor(NOT_ASKED);
  assert.equal(await page.evaluate("document.getElementById('sound').textContent"), 'Sound: off');
  await pressKey(page, 'Escape');
  await page.waitFor(ENDED);
});

test('Full screen puts the page in full screen, the picture larger', async () => {
  // Narrow enough for the text above the picture, which full screen leaves out.
  const page = await open('/', { width: 900, height: 700, deviceScaleFactor: 1 });
  await page.waitFor(BOARD_SHOWN);
  const before = await canvasBox(page);
  await clickOn(page, '#fullscreen');
  await page.waitFor('document.fullscreenElement === document.documentElement', 5000);
  await page.waitFor(`document.getElementById('screen').getBoundingClientRect().height > ` +
                     `${before.height}`, 5000);
  assert.equal(await page.evaluate("document.getElementById('fullscreen').ariaPressed"), 'true');
  assert.equal(await page.evaluate("document.getElementById('fullscreen').textContent"),
               'Leave full screen');
  await clickOn(page, '#fullscreen');
  await page.waitFor("document.fullscreenElement === null && " +
                     "document.getElementById('fullscreen').textContent === 'Full screen'", 5000);
});

test('the page is installable: its manifest and icons', async () => {
  const page = await open('/');
  await page.waitFor(BOARD_SHOWN);
  const { errors, url } = await page.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  assert.equal(url, `${site.origin}/manifest.json`);
  const manifest = JSON.parse(await readFile(join(SITE, 'manifest.json'), 'utf8'));
  assert.equal(manifest.display, 'standalone');
  // Each icon is the game's board: its size, and the board's light grey and white frames.
  for (const icon of manifest.icons) {
    const look = await page.evaluate(`(async () => {
      const bitmap = await createImageBitmap(await (await fetch('${icon.src}')).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const colours = {};
      for (let k = 0; k < pixels.length; k += 4) {
        const rgb = (pixels[k] << 16 | pixels[k + 1] << 8 | pixels[k + 2]).toString(16);
        colours[rgb] = (colours[rgb] || 0) + 1;
      }
      return { size: bitmap.width + 'x' + bitmap.height, grey: colours.aaaaaa / (pixels.length / 4),
               white: colours.ffffff / (pixels.length / 4) };
    })()`);
    assert.equal(look.size, icon.sizes, icon.src);
    assert.ok(look.grey > 0.2 && look.white > 0.05, `${icon.src}: ${JSON.stringify(look)}`);
  }
  await page.waitFor('nbPage.offlineReady');
  assert.deepEqual((await page.send('Page.getInstallabilityErrors')).installabilityErrors, []);
});

test('after one visit the page plays offline', async () => {
  let page = await open('/');
  await page.waitFor(BOARD_SHOWN);
  await page.waitFor('nbPage.offlineReady');
  await page.waitFor('navigator.serviceWorker.controller !== null');
  await page.send('Network.emulateNetworkConditions',
                  { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await page.send('Page.reload');
  await page.waitFor("typeof nbPage !== 'undefined' && nbPage.firstBoardMs !== null");
  // The network is really off: what the worker does not keep does not come.
  assert.equal(await page.evaluate("fetch('/not-kept.txt').then(() => 'came', () => 'failed')"),
               'failed');
  const { hit } = findTarget(await screenLines(page));
  await click(page, hit.column, hit.row);
  await page.waitFor(ASKED);
  await page.send('Network.emulateNetworkConditions',
                  { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
});

// A site of its own for a test of the worker: its own origin, so its own worker, caches and
// HTTP cache; `dir` is a copy of build-web/ it may change.
async function ownSite(body) {
  const dir = await mkdtemp(join(tmpdir(), 'numblitz-site-'));
  const own = await serve(dir);
  try {
    await cp(SITE, dir, { recursive: true });
    await body(own, dir);
  } finally {
    own.close();
    await rm(dir, { recursive: true, force: true });
  }
}
const LOADED = "typeof nbPage !== 'undefined' && nbPage.firstBoardMs !== null";

test('a first visit transfers each file once, within 80 KB gzipped', async () => {
  await ownSite(async (own, dir) => {
    const page = await open('/', null, own.origin);
    await page.waitFor(BOARD_SHOWN);
    await page.waitFor('nbPage.offlineReady');
    await page.waitFor('navigator.serviceWorker.controller !== null');
    // Every file the worker keeps is in its cache.
    await page.waitFor(`caches.keys().then((k) => caches.open(k[0])).then((c) => c.keys())
                          .then((kept) => kept.length === 6)`);
    const files = (await readdir(dir)).map((f) => `/${f}`);
    const served = own.served.map((path) => (path === '/' ? '/index.html' : path)).sort();
    assert.deepEqual(served, files.sort());
    let bytes = 0;
    for (const path of own.served) {
      bytes += gzipSync(await readFile(join(dir, path === '/' ? 'index.html' : path)), { level: 9 }).length;
    }
    assert.ok(bytes <= 80 * 1024, `${bytes} bytes gzipped`);
  });
});

// Serves a build of the page with another title in `dir`; resolves to its worker's build name.
async function newBuild(dir, title) {
  const html = await readFile(join(SITE, 'index.html'), 'utf8');
  await writeFile(join(dir, 'index.html'), html.replace('<title>NUMBLITZ</title>', `<title>${title}</title>`));
  return stampWorker(dir);
}

test('a new build served replaces the kept one at the next load, or says so in a game', async () => {
  await ownSite(async (own, dir) => {
    const page = await open('/', null, own.origin);
    await page.waitFor(BOARD_SHOWN);
    await page.waitFor('nbPage.offlineReady');
    const first = await page.evaluate('caches.keys()');
    assert.equal(first.length, 1);
    // The page the old worker serves finds the new one, which takes over; the page has not
    // begun, so it loads the new build itself.
    const build = await newBuild(dir, 'NUMBLITZ, new build');
    assert.notEqual(build, first[0]);
    await page.send('Page.reload');
    await page.waitFor(`${LOADED} && document.title === 'NUMBLITZ, new build'`);
    await page.waitFor(`caches.keys().then((names) => names.join() === '${build}')`);

    // In a game the page goes on with its build and says that New run starts the next.
    const { miss } = findTarget(await screenLines(page));
    await click(page, miss.column, miss.row);
    const next = await newBuild(dir, 'NUMBLITZ, third build');
    await page.evaluate('navigator.serviceWorker.getRegistration().then((r) => r.update())');
    await page.waitFor("document.getElementById('status').textContent.includes('new version')");
    assert.equal(await page.evaluate('document.title'), 'NUMBLITZ, new build');
    assert.equal(await page.evaluate("document.getElementById('status').className"), 'news');
    await clickOn(page, '#again');
    await page.waitFor(`${LOADED} && document.title === 'NUMBLITZ, third build'`);
    assert.deepEqual(await page.evaluate('caches.keys()'), [next]);
  });
});
