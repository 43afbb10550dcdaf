// The page's figures, measured in headless Chromium on build-web/ served from 127.0.0.1:
//   node web/measure.mjs [--site=DIR] [--loads=N] [--clicks=N] [--idle-seconds=S] [--rounds=N]
// prints one line a figure and exits with 1 if any misses its goal. Every page is shown in a
// 1366 x 657 viewport (a laptop's browser window).
//   transfer size   every file of the site (HTML, JavaScript, wasm with the font in it, the
//                   manifest, the worker, the icons), each gzipped at level 9, summed
//   first board     from the start of the navigation (performance.timeOrigin) to the moment the
//                   first full game board is on the canvas (nbPage.firstBoardMs), median of N
//                   loads, each in a fresh page
//   CPU, turn waits the CPU time of all of Chromium's threads (each one's
//                   /proc/PID/task/TID/schedstat, in ns) over S seconds of wall time while a turn
//                   waits for a click, the time box running, against a bare page that draws the
//                   same frames at the same size with the same timers (web/frame_reference.html)
//                   in a second browser beside it, measured over the same seconds; both from 12 s
//                   after they opened (the browser compiles the program's busy parts anew in the
//                   first seconds). N rounds, each with both pages afresh: the turn before any
//                   sound, then again after a first click has started the page's audio, it has
//                   come to rest in the silence after the buzz and the browser is done with the
//                   sound; each figure the median of the rounds' page-over-bare-page ratios.
//                   Beside it the page's tasks for the program a second (timers that ran out,
//                   message hand-overs, animation frames that drew)
//   click error     N clicks made through the browser's input (DevTools Input.dispatchMouseEvent)
//                   on cells that are not the target, 20-120 ms after the last buzz ended: for
//                   each, the time the program's clock reading gave for the click (the page's
//                   clock gives the event's time to the first reading after a press) less the
//                   event's own timeStamp, both on performance.now()'s clock; and beside it how
//                   long after the event that reading was really taken
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { launch, serve } from './browser.mjs';

const options = Object.fromEntries(process.argv.slice(2).map((a) => a.replace(/^--/, '').split('=')));
const LOADS = Number(options.loads || 15);
const CLICKS = Number(options.clicks || 200);
const IDLE_SECONDS = Number(options['idle-seconds'] || 8);
const ROUNDS = Number(options.rounds || 7);
const SITE = options.site || fileURLToPath(new URL('../build-web', import.meta.url));
const VIEWPORT = { width: 1366, height: 657, deviceScaleFactor: 1, mobile: false };
// The CPU of a waiting turn may take this many times the bare page's.
const CPU_GOAL = 1.1;
const REFERENCE = fileURLToPath(new URL('frame_reference.html', import.meta.url));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const results = [];
function report(figure, measured, goal, pass) {
  results.push(pass);
  console.log(`${figure.padEnd(44)} ${measured.padEnd(52)} goal ${goal}: ${pass ? 'pass' : 'MISS'}`);
}
const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => {
  const s = sorted(xs);
  const half = Math.floor(s.length / 2);
  return s.length % 2 === 1 ? s[half] : (s[half - 1] + s[half]) / 2;
};
const quantile = (xs, q) => sorted(xs)[Math.min(xs.length - 1, Math.floor(xs.length * q))];

async function transferSize() {
  let total = 0;
  const parts = [];
  for (const name of (await readdir(SITE)).sort()) {
    const size = gzipSync(await readFile(join(SITE, name)), { level: 9 }).length;
    total += size;
    parts.push(`${name} ${(size / 1024).toFixed(1)}`);
  }
  report('transfer size, gzipped', `${(total / 1024).toFixed(1)} KB (${parts.join(', ')})`,
         '<= 80 KB', total <= 80 * 1024);
}

// Every thread of every process under Chromium's, and the CPU time (ns) each has used.
async function chromiumThreadNs(rootPid) {
  const children = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const threads = new Map();
  const pending = [rootPid];
  while (pending.length > 0) {
    const pid = pending.pop();
    pending.push(...(children.get(pid) || []));
    try {
      for (const tid of await readdir(`/proc/${pid}/task`)) {
        threads.set(tid, Number((await readFile(`/proc/${pid}/task/${tid}/schedstat`, 'utf8'))
          .split(' ')[0]));
      }
    } catch {
      // gone meanwhile
    }
  }
  return threads;
}

// The CPU each browser used over the same next S seconds, as a share of one core: what each of
// its threads used meanwhile, so a process that ends (a closed page's) takes nothing away.
async function cpuShares(browsers) {
  const starts = await Promise.all(browsers.map((b) => chromiumThreadNs(b.pid)));
  const t0 = process.hrtime.bigint();
  await sleep(IDLE_SECONDS * 1000);
  const ends = await Promise.all(browsers.map((b) => chromiumThreadNs(b.pid)));
  const wall = Number(process.hrtime.bigint() - t0);
  return ends.map((end, i) => {
    let used = 0;
    for (const [tid, ns] of end) used += ns - (starts[i].get(tid) || 0);
    return used / wall;
  });
}

const BOARD_SHOWN = "typeof nbPage !== 'undefined' && nbPage.firstBoardMs !== null";

// A page of its own in the measuring viewport.
async function open(browser, url) {
  const page = await browser.open('about:blank');
  await page.send('Emulation.setDeviceMetricsOverride', VIEWPORT);
  await page.send('Page.navigate', { url });
  return page;
}

// Also gives the picture's size on the page, in CSS pixels.
async function firstBoard(browser, origin) {
  const times = [];
  let size = null;
  for (let i = 0; i < LOADS; ++i) {
    const page = await open(browser, `${origin}/`);
    await page.waitFor(BOARD_SHOWN);
    times.push(await page.evaluate('nbPage.firstBoardMs'));
    size = await page.evaluate(`(() => {
      const box = document.getElementById('screen').getBoundingClientRect();
      return { width: box.width, height: box.height };
    })()`);
    await page.close();
  }
  report('navigation to the first full board', `median ${median(times).toFixed(1)} ms, max ` +
         `${Math.max(...times).toFixed(1)} ms (${LOADS} loads)`, '<= 150 ms', median(times) <= 150);
  return size;
}

// The board's cells as { column, row, number } and the target, from the page's text view.
async function board(page) {
  const lines = (await page.evaluate('nbPage.screenText()')).split('\n');
  const label = lines.findIndex((l) => l.includes('Target:'));
  const target = lines.slice(label + 1).find((l) => /\d/.test(l.slice(24))).slice(24).match(/\d+/)[0];
  const cells = [];
  lines.forEach((line, row) => {
    for (const m of line.slice(0, 24).matchAll(/\d+/g)) cells.push({ column: m.index, row, number: m[0] });
  });
  return { target, cells };
}

async function clickCell(page, { column, row }) {
  const { x, y } = await page.evaluate(`(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return { x: box.left + (${column} + 0.5) * box.width / 40, y: box.top + (${row} + 0.5) * box.height / 25 };
  })()`);
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
  await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
}

// A page is measured from this long after it showed: the browser compiles the program's busy
// functions anew in its optimising tier, 4-10 s after the page opened (some 70 ms of its thread
// pool), and the page before it is still going away.
const WARM_UP_SECONDS = 12;

// A turn waiting for its click in one browser, beside the bare page (web/frame_reference.html:
// the browser's own cost of the frames a running time box needs, no program at all, its canvas
// as large as the game's picture) opened in the other at the same moment; both from
// WARM_UP_SECONDS after the board showed.
async function sideBySide([pageBrowser, bareBrowser], origin, size) {
  const reference = await open(bareBrowser, `${origin}/frame_reference.html?width=${size.width}` +
                                            `&height=${size.height}`);
  const page = await open(pageBrowser, `${origin}/`);
  await page.waitFor(BOARD_SHOWN);
  await sleep(WARM_UP_SECONDS * 1000);
  return { page, reference };
}

// The share of the page's main thread its tasks took (its JavaScript and the program) over the
// next `seconds`, and the page's tasks for the program a second meanwhile.
async function pageTasks(page, seconds) {
  await page.send('Performance.enable');
  const taskSeconds = async () => (await page.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const counts = () => page.evaluate('nbPage.counts && Object.assign({}, nbPage.counts)');
  const [tasksBefore, countsBefore] = [await taskSeconds(), await counts()];
  await sleep(seconds * 1000);
  const [tasksAfter, countsAfter] = [await taskSeconds(), await counts()];
  await page.send('Performance.disable');
  const rate = (name) => (countsAfter ? ((countsAfter[name] - countsBefore[name]) / seconds)
    .toFixed(1) : '?');
  return { mainThread: (tasksAfter - tasksBefore) / seconds,
           rates: `${rate('timers')} timers, ${rate('handOvers')} hand-overs, ` +
                  `${rate('frames')} frames drawn a second` };
}

// The page and the bare page run side by side, each in a browser of its own (the two swapping
// from round to round), and are measured over the same seconds, so what the rest of the machine
// does meanwhile falls on both alike (one 8 s window to the next moves either by up to a
// fifth); a round's figure is the page's share over the bare page's, and the figure the median
// of the rounds'. Each round opens both afresh, measures the turn before any sound, then clicks
// a miss: that starts the page's audio, which rests a second after the buzz. Any page that has
// made a sound, a bare one too, costs the browser's own process some 150 ms of work in the next
// 4 s (its tab's audio state): the turn is measured again once that is over.
const AFTER_SOUND_SECONDS = 6;
async function turnFigures(browser, origin, size) {
  const bare = await launch();
  const rounds = { references: [], silent: [], sounding: [] };
  let page = null;
  let misses = null;
  let tasks = null;
  try {
    for (let round = 0; round < ROUNDS; ++round) {
      // The two browsers swap pages from round to round, so neither's own ways weigh on one
      // side only; the last round's page, which the clicks below use, is in the first browser.
      const ours = (ROUNDS - 1 - round) % 2 === 0 ? [browser, bare] : [bare, browser];
      const pair = await sideBySide(ours, origin, size);
      page = pair.page;
      const [silent, reference] = await cpuShares(ours);
      if (round === ROUNDS - 1) tasks = await pageTasks(page, IDLE_SECONDS);
      const { target, cells } = await board(page);
      misses = cells.filter((c) => c.number !== target);
      await clickCell(page, misses[0]);
      await sleep(AFTER_SOUND_SECONDS * 1000);
      const [sounding, referenceAfter] = await cpuShares(ours);
      rounds.references.push(reference, referenceAfter);
      rounds.silent.push({ share: silent, ratio: silent / reference });
      rounds.sounding.push({ share: sounding, ratio: sounding / referenceAfter });
      await pair.reference.close();
      if (round < ROUNDS - 1) await page.close();
    }
  } finally {
    await bare.close();
  }
  const percent = (share) => `${(share * 100).toFixed(2)} %`;
  console.log(`${'CPU of the bare page: 50 frames/s'.padEnd(44)} ${percent(median(rounds.references))} ` +
              `of one core, all Chromium processes (median of ${rounds.references.length}, ` +
              `${rounds.references.map(percent).join(', ')}; ${IDLE_SECONDS} s each; picture ` +
              `${size.width} x ${size.height})`);
  const turn = (name, measured) => {
    const ratio = median(measured.map((m) => m.ratio));
    report(name, `${percent(median(measured.map((m) => m.share)))} of one core; ` +
           `${ratio.toFixed(2)} x the bare page beside it (median of ` +
           `${measured.map((m) => m.ratio.toFixed(2)).join(', ')})`, `<= ${CPU_GOAL} x`,
           ratio <= CPU_GOAL);
  };
  turn('CPU while a turn waits, before any sound', rounds.silent);
  console.log(`${'  of it the page\'s main thread, its tasks'.padEnd(44)} ` +
              `${percent(tasks.mainThread)} of one core (DevTools TaskDuration); ${tasks.rates}`);
  turn('CPU while a turn waits, audio started', rounds.sounding);

  await page.evaluate('nbPage.clicks.length = 0');
  for (let i = 0; i < CLICKS; ++i) {
    // The buzz takes 60 ms; then 20-120 ms more, so clicks keep no step with the program's.
    await sleep(60 + 20 + Math.random() * 100);
    await clickCell(page, misses[i % misses.length]);
  }
  await sleep(200);
  const clicks = await page.evaluate('nbPage.clicks');
  const errors = clicks.map(([clock, event]) => clock - event);
  const absolute = errors.map(Math.abs);
  const delivery = clicks.map(([, event, taken]) => taken - event);
  report('click timestamp error', `median ${median(absolute).toFixed(3)} ms, p90 ` +
         `${quantile(absolute, 0.9).toFixed(3)}, max ${Math.max(...absolute).toFixed(3)} ` +
         `(signed ${Math.min(...errors).toFixed(3)} to ${Math.max(...errors).toFixed(3)}; ` +
         `n = ${clicks.length} of ${CLICKS})`, 'median <= 1 ms',
         median(absolute) <= 1 && clicks.length >= CLICKS * 0.9);
  console.log(`${'  the event handed on to the program after'.padEnd(44)} median ` +
              `${median(delivery).toFixed(3)} ms, p90 ${quantile(delivery, 0.9).toFixed(3)}, max ` +
              `${Math.max(...delivery).toFixed(3)} (when the clock reading was really taken)`);
  await page.close();
}

const site = await serve(SITE, { '/frame_reference.html': REFERENCE });
const browser = await launch();
try {
  await transferSize();
  await turnFigures(browser, site.origin, await firstBoard(browser, site.origin));
} finally {
  await browser.close();
  site.close();
}
if (results.includes(false)) process.exitCode = 1;
