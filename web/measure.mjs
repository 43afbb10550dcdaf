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
//                   waits for a click, the time box running, from 3 s after the board showed
//                   (the browser compiles the program's busy parts anew in the first seconds),
//                   against a bare page that draws the same frames at the same size with the
//                   same timers (web/frame_reference.html), also from 3 s after it opened, each
//                   measured N times in turn with the other (their medians compared); then once
//                   after a first click has started the page's audio, it has come to rest in
//                   the silence after the buzz and the browser is done with the sound. Beside
//                   it the page's tasks for the program a second (timers that ran out, message
//                   hand-overs, animation frames that drew)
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
const ROUNDS = Number(options.rounds || 5);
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
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];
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

// The CPU Chromium used over the next S seconds, as a share of one core: what each thread used
// meanwhile, so a process that ends (a closed page's) takes nothing away.
async function cpuShare(browser) {
  const start = await chromiumThreadNs(browser.pid);
  const t0 = process.hrtime.bigint();
  await sleep(IDLE_SECONDS * 1000);
  let used = 0;
  for (const [tid, ns] of await chromiumThreadNs(browser.pid)) used += ns - (start.get(tid) || 0);
  return used / Number(process.hrtime.bigint() - t0);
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
// parts anew in the first seconds, and the page before it is still going away.
const WARM_UP_SECONDS = 3;

// The bare page (web/frame_reference.html): the browser's own cost of the frames a running
// time box needs, with no program at all, its canvas as large as the game's picture.
async function referenceCpu(browser, origin, size) {
  const page = await open(browser, `${origin}/frame_reference.html?width=${size.width}` +
                                   `&height=${size.height}`);
  await sleep(WARM_UP_SECONDS * 1000);
  const share = await cpuShare(browser);
  await page.close();
  return share;
}

// A turn waiting for its click, measured once the browser has compiled the program's busy parts
// anew (the first seconds of a page).
async function waitingTurn(browser, origin) {
  const page = await open(browser, `${origin}/`);
  await page.waitFor(BOARD_SHOWN);
  await sleep(WARM_UP_SECONDS * 1000);
  return page;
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

const AFTER_SOUND_SECONDS = 6;
async function turnFigures(browser, origin, size) {
  const references = [];
  const silents = [];
  for (let round = 0; round < ROUNDS; ++round) {
    references.push(await referenceCpu(browser, origin, size));
    const waiting = await waitingTurn(browser, origin);
    silents.push(await cpuShare(browser));
    await waiting.close();
  }
  const reference = median(references);
  const silent = median(silents);
  const page = await waitingTurn(browser, origin);
  const tasks = await pageTasks(page, IDLE_SECONDS);
  const { target, cells } = await board(page);
  const misses = cells.filter((c) => c.number !== target);
  // A miss starts the audio; a second later, in silence, it rests. Any page that has made a
  // sound, a bare one too, costs the browser's own process some 150 ms of work in the next
  // 4 s (its tab's audio state): the turn is measured once that is over.
  await clickCell(page, misses[0]);
  await sleep(AFTER_SOUND_SECONDS * 1000);
  const sounding = await cpuShare(browser);
  const percent = (share) => `${(share * 100).toFixed(2)} %`;
  const ofReference = (share) => `${percent(share)} of one core = ` +
    `${(share / reference).toFixed(2)} x the bare page`;
  console.log(`${'CPU of the bare page: 50 frames/s'.padEnd(44)} ${percent(reference)} of one ` +
              `core, all Chromium processes (median of ${references.map(percent).join(', ')}; ` +
              `${IDLE_SECONDS} s each; picture ${size.width} x ${size.height})`);
  report('CPU while a turn waits, before any sound',
         `${ofReference(silent)} (median of ${silents.map(percent).join(', ')})`,
         `<= ${CPU_GOAL} x`, silent <= reference * CPU_GOAL);
  console.log(`${'  of it the page\'s main thread, its tasks'.padEnd(44)} ` +
              `${percent(tasks.mainThread)} of one core (DevTools TaskDuration); ${tasks.rates}`);
  report('CPU while a turn waits, audio started', ofReference(sounding), `<= ${CPU_GOAL} x`,
         sounding <= reference * CPU_GOAL);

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
