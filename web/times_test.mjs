// The player's times on the page, in headless Chromium: after a game's farewell, a chart of the
// times the page recorded, and the same rows as a downloaded CSV file. build-web/ as scripts/web
// builds it, served on 127.0.0.1.
import assert from 'node:assert/strict';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { runInNewContext } from 'node:vm';

import { launch, serve } from './browser.mjs';

const SITE = fileURLToPath(new URL('../build-web', import.meta.url));
const HEADER = 'began,turn,target,shown_s,exact_ms,wrong_presses\n';
let site;
let browser;
let downloads;
before(async () => {
  site = await serve(SITE);
  browser = await launch();
  downloads = await mkdtemp(join(tmpdir(), 'numblitz-downloads-'));
});
after(async () => {
  await browser.close();
  site.close();
  await rm(downloads, { recursive: true, force: true });
});

const BOARD_SHOWN = 'nbPage.firstBoardMs !== null';
const NO_TIMES = "document.querySelector('#times:not([hidden]), #times-chart') === null";
const ASKING = "nbPage.screenText().includes('y/n?')";
const ENDED = "document.getElementById('status').textContent.includes('exit code')";
const screenLines = async (page) => (await page.evaluate('nbPage.screenText()')).split('\n');

async function pressKey(page, key) {
  const text = key.length === 1 ? key : key === 'Enter' ? '\r' : undefined;
  const code = key.length === 1 ? `Key${key.toUpperCase()}` : key;
  await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key, code, text });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code });
}

// A left click on a cell of the PC's screen, as the browser's own pointer events.
async function click(page, column, row) {
  const { x, y } = await page.evaluate(`(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return { x: box.left + (${column} + 0.5) * box.width / 40,
             y: box.top + (${row} + 0.5) * box.height / 25 };
  })()`);
  const at = { x, y, button: 'left', clickCount: 1 };
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...at });
  await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...at });
}

// The turn's target (right of the board, below "Target:"), the cell that shows it and one
// that does not.
function findTarget(lines) {
  const label = lines.findIndex((l) => l.includes('Target:'));
  const target = lines.slice(label + 1).find((l) => /\d/.test(l.slice(24))).slice(24).match(/\d+/)[0];
  let hit = null;
  let miss = null;
  for (let row = 0; row < lines.length; ++row) {
    for (const m of lines[row].slice(0, 24).matchAll(/\d+/g)) {
      if (m[0] === target) hit = { column: m.index, row };
      else if (miss === null) miss = { column: m.index, row };
    }
  }
  assert.ok(hit !== null, `target ${target} is not on the board`);
  return { target: Number(target), hit, miss };
}

// What the best-time box shows.
function bestBox(lines) {
  const label = lines.findIndex((l) => l.includes('Best time:'));
  return lines[label + 2].slice(24).match(/\d+\.\d\d/)[0];
}

const seconds = (hundredths) => `${Math.floor(hundredths / 100)}.${String(hundredths % 100).padStart(2, '0')}`;

test('after a three-turn game: the chart of the recorded times, and them as a CSV file', async () => {
  const page = await browser.open('about:blank');
  await page.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.send('Page.navigate', { url: `${site.origin}/` });
  await page.waitFor("typeof nbPage !== 'undefined'");
  await page.waitFor(BOARD_SHOWN);

  const targets = [];
  const bests = [];
  for (let turn = 1; turn <= 3; ++turn) {
    const { target, hit, miss } = findTarget(await screenLines(page));
    targets.push(target);
    if (turn === 2) {
      // A miss, and its buzz over before the hit: a click during it would be over unseen.
      const toned = await page.evaluate('nbPage.tones.length');
      await click(page, miss.column, miss.row);
      await page.waitFor(`nbPage.tones.length >= ${toned + 4}`);
      await new Promise((r) => setTimeout(r, 150));
    }
    await click(page, hit.column, hit.row);
    await page.waitFor(ASKING);
    bests.push(bestBox(await screenLines(page)));
    // Nothing of the times while the game runs.
    assert.equal(await page.evaluate(NO_TIMES), true);
    await pressKey(page, turn < 3 ? 'y' : 'n');
    await pressKey(page, 'Enter');
    if (turn < 3) await page.waitFor(`!(${ASKING})`);
  }
  await page.waitFor(ENDED);
  await page.waitFor("document.getElementById('times-chart') !== null");
  assert.match(await page.evaluate("document.getElementById('console').textContent"),
               /\n Bye, bye \.\.\.  DATE: .*   ELAPSED: \d\d:\d\d:\d\d\.\d\d\n+$/);

  const rows = await page.evaluate('nbTimes.rows');
  assert.deepEqual(rows.map((r) => r.turn), [1, 2, 3]);
  rows.forEach((r, i) => {
    const fields = r.line.trimEnd().split(',');
    assert.deepEqual(fields.slice(1, 4), [String(i + 1), String(targets[i]), seconds(r.hundredths)], r.line);
    assert.equal(fields[5], i === 1 ? '1' : '0', r.line);
  });
  // The game's own best-time box after each hit.
  const shown = rows.map((r) => r.hundredths);
  assert.deepEqual(bests, shown.map((_, i) => seconds(Math.min.apply(null, shown.slice(0, i + 1)))));

  const chart = await page.evaluate(`(() => {
    const read = (e) => [Number(e.dataset.turn), e.dataset.seconds];
    const svg = document.getElementById('times-chart');
    return { points: Array.from(svg.querySelectorAll('circle.time')).map(read),
             ys: Array.from(svg.querySelectorAll('circle.time')).map((c) => Number(c.getAttribute('cy'))),
             best: read(svg.querySelector('circle.best')),
             median: svg.querySelector('line.median').dataset.seconds };
  })()`);
  assert.deepEqual(chart.points, rows.map((r) => [r.turn, seconds(r.hundredths)]));
  // A longer time stands higher (smaller y).
  for (let i = 0; i < 3; ++i) {
    for (let j = 0; j < 3; ++j) {
      if (shown[i] > shown[j]) assert.ok(chart.ys[i] < chart.ys[j], JSON.stringify(chart.ys));
    }
  }
  const best = shown.indexOf(Math.min.apply(null, shown));
  assert.deepEqual(chart.best, [best + 1, seconds(shown[best])]);
  assert.equal(chart.best[1], bests[2]);
  assert.equal(chart.median, seconds(shown.slice().sort((a, b) => a - b)[1]));

  await page.evaluate("document.getElementById('download-times').click()");
  let file = null;
  for (let tries = 0; tries < 100 && file === null; ++tries) {
    const names = (await readdir(downloads)).filter((n) => n.endsWith('.csv'));
    if (names.length > 0) file = join(downloads, names[0]);
    else await new Promise((r) => setTimeout(r, 50));
  }
  assert.ok(file !== null, 'nothing was downloaded');
  assert.equal(file.endsWith('numblitz-times.csv'), true, file);
  assert.equal(await readFile(file, 'utf8'), HEADER + rows.map((r) => r.line).join(''));
  await page.close();
});

test('a run that ends before a hit, or with no game, shows no times', async (t) => {
  for (const [address, keys] of [['/', ['Escape']], ['/?args=/h', []]]) {
    await t.test(address, async () => {
      const page = await browser.open(`${site.origin}${address}`);
      await page.waitFor("typeof nbPage !== 'undefined'");
      if (keys.length > 0) await page.waitFor(BOARD_SHOWN);
      for (const key of keys) await pressKey(page, key);
      await page.waitFor(ENDED);
      // The program's last call has come when the status shows; the times would be there now.
      assert.equal(await page.evaluate(NO_TIMES), true);
      assert.deepEqual(await page.evaluate('nbTimes.rows'), []);
      await page.close();
    });
  }
});

test('the run\'s numbers', async () => {
  // web/times.js as the program's JavaScript has it, without a page.
  const source = await readFile(fileURLToPath(new URL('times.js', import.meta.url)), 'utf8');
  const times = runInNewContext(`${source}; nbTimes`);
  // [times in hundredths, turns, best, where the best is, median, mean, mean of the last five]
  const cases = [
    [[43], 1, 43, 0, 43, 43, null],
    [[50, 40, 40], 3, 40, 1, 40, 43, null],
    // An even count: the median and a mean halfway between hundredths go up.
    [[41, 40], 2, 40, 1, 41, 41, null],
    [[90, 30, 60, 45, 75], 5, 30, 1, 60, 60, 60],
    // The last five are the five latest, whatever came before.
    [[10, 200, 100, 100, 100, 100], 6, 10, 0, 100, 102, 120],
  ];
  for (const [values, turns, best, bestAt, median, mean, lastFive] of cases) {
    assert.deepEqual({ ...times.numbers(values) }, { turns, best, bestAt, median, mean, lastFive },
                     JSON.stringify(values));
  }
});

test('the chart\'s names cover no time', async (t) => {
  // [times in hundredths, window]: the last time just above the median, where the median's
  // name stands at the right end; and one below it.
  const cases = [
    [[88, 80, 100], [320, 568]],
    [[88, 80, 100], [390, 844]],
    [[100, 50, 111], [1366, 768]],
    [[60, 50, 66], [800, 600]],
    [[88, 100, 80], [320, 568]],
  ];
  for (const [values, [width, height]] of cases) {
    await t.test(`${values} at ${width} x ${height}`, async () => {
      const page = await browser.open('about:blank');
      await page.send('Emulation.setDeviceMetricsOverride',
                      { width, height, deviceScaleFactor: 1, mobile: false });
      await page.send('Page.navigate', { url: `${site.origin}/` });
      await page.waitFor("typeof nbPage !== 'undefined'");
      const covered = await page.evaluate(`(() => {
        ${JSON.stringify(values)}.forEach((h, i) => nbTimes.row('', i + 1, h));
        nbTimes.show('');
        const svg = document.getElementById('times-chart');
        const boxes = (selector) => Array.from(svg.querySelectorAll(selector),
                                               (e) => [e.textContent, e.getBoundingClientRect()]);
        const meet = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        const covered = [];
        const labels = boxes('text.median-label, text.best-label');
        if (labels.length !== 2) return 'labels: ' + labels.length;
        for (const [name, label] of boxes('text.median-label, text.best-label')) {
          boxes('circle.time').forEach(([, point], i) => { if (meet(label, point)) covered.push([name, i + 1]); });
        }
        return covered;
      })()`);
      assert.deepEqual(covered, []);
      await page.close();
    });
  }
});
