// The player's times on the page (src/hosts/web/page_times.hpp): each hit's CSV row as the
// program hands it over, and after a game's farewell the run's numbers (turns, best, median,
// mean, the mean of the last five) and a chart of its times turn by turn, with the best and the
// median marked, and a button that downloads the rows as a CSV file. Nothing of it shows while
// the game runs. The section takes room the picture does not use: the column beside it where
// that is wide enough, else below the game's screen on a page that then scrolls; the chart is
// drawn to its column's width (its viewBox that wide), again whenever that changes. Emitted into
// the program's JavaScript after web/page.js (--pre-js), whose minifier knows no destructuring
// nor spread: none is used here.

var nbTimes = (function () {
  'use strict';

  const MAX_ROWS = 100000;
  const LAST = 5;  // the mean of the last this many turns

  // The median of the times in hundredths (of an even count, the mean of the middle two).
  const median = (values) => {
    const sorted = values.slice().sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  };
  const mean = (values) => values.reduce((sum, v) => sum + v, 0) / values.length;

  const times = {
    // Every row the program handed over: { line, turn, hundredths }.
    rows: [],
    header: '',
    row(line, turn, hundredths) {
      if (times.rows.length < MAX_ROWS) times.rows.push({ line: line, turn: turn, hundredths: hundredths });
    },
    // The rows as the file the button downloads.
    csv() {
      return times.header + times.rows.map((r) => r.line).join('');
    },
    // The run's numbers from its times in hundredths, each in whole hundredths as the game
    // shows a time (halves up); lastFive is null before the fifth turn. The best is the first
    // of the smallest, as the game keeps it.
    numbers(values) {
      let best = 0;
      values.forEach((v, i) => { if (v < values[best]) best = i; });
      return { turns: values.length, best: values[best], bestAt: best,
               median: Math.round(median(values)), mean: Math.round(mean(values)),
               lastFive: values.length >= LAST ? Math.round(mean(values.slice(-LAST))) : null };
    },
    show() {},
  };
  if (typeof document === 'undefined') return times;

  const SVG = 'http://www.w3.org/2000/svg';
  // The chart's margins: the time marks at the left, the axes' titles above and below.
  const LEFT = 42;
  const RIGHT = 14;
  const TOP = 22;
  const BOTTOM = 34;
  const FONT = 11;

  // Hundredths as the game writes them: 43 is 0.43.
  const secondsText = (h) => `${Math.floor(h / 100)}.${String(h % 100).padStart(2, '0')}`;

  const element = (name, attributes, text) => {
    const e = document.createElementNS(SVG, name);
    for (const key of Object.keys(attributes)) e.setAttribute(key, String(attributes[key]));
    if (text !== undefined) e.textContent = text;
    return e;
  };

  // The step of 1, 2 or 5 times a power of ten that cuts `span` into at most `count` parts.
  const stepFor = (span, count) => {
    const raw = span / Math.max(1, count);
    const power = Math.pow(10, Math.floor(Math.log10(raw)));
    for (const m of [1, 2, 5]) if (m * power >= raw) return m * power;
    return 10 * power;
  };

  function chart(rows, width, height) {
    const values = rows.map((r) => r.hundredths);
    const numbers = times.numbers(values);
    const plotWidth = width - LEFT - RIGHT;
    const plotHeight = height - TOP - BOTTOM;
    const yStep = stepFor(Math.max(10, Math.max.apply(null, values) * 1.05),
                          Math.max(2, Math.floor(plotHeight / 28)));
    const top = Math.max(1, Math.ceil((Math.max.apply(null, values) * 1.05) / yStep)) * yStep;
    const xOf = (i) => (rows.length === 1 ? LEFT + plotWidth / 2
                                          : LEFT + (i * plotWidth) / (rows.length - 1));
    const yOf = (h) => TOP + plotHeight - (h / top) * plotHeight;
    const svg = element('svg', { id: 'times-chart', width: width, height: height,
                                 viewBox: `0 0 ${width} ${height}`, role: 'img',
                                 'aria-label': 'The times of this run, turn by turn',
                                 'font-family': 'monospace', 'font-size': FONT, fill: '#aaa' });
    const axis = { stroke: '#777', 'stroke-width': 1 };
    const bottom = TOP + plotHeight;

    // The time axis: a mark and a faint line at each step, and its title above.
    for (let h = 0; h <= top + 0.001; h += yStep) {
      const y = yOf(h);
      svg.appendChild(element('line', { x1: LEFT, x2: LEFT + plotWidth, y1: y, y2: y,
                                        stroke: h === 0 ? '#777' : '#333' }));
      svg.appendChild(element('text', { class: 'mark', x: LEFT - 5, y: y + 4,
                                        'text-anchor': 'end' }, secondsText(Math.round(h))));
    }
    svg.appendChild(element('line', Object.assign({ x1: LEFT, y1: TOP, x2: LEFT, y2: bottom }, axis)));
    svg.appendChild(element('text', { class: 'title', x: 2, y: TOP - 9 }, 'seconds'));

    // The turn axis: turn 1 and every step's multiple that is not too near it, and its title.
    const xStep = Math.max(1, Math.round(stepFor(Math.max(1, rows.length - 1),
                                                 Math.max(1, Math.floor(plotWidth / 36)))));
    rows.forEach((r, i) => {
      if (i !== 0 && (i + 1) % xStep !== 0) return;
      if (i !== 0 && i + 1 < 1 + xStep / 2) return;
      svg.appendChild(element('line', Object.assign({ x1: xOf(i), x2: xOf(i), y1: bottom, y2: bottom + 4 }, axis)));
      svg.appendChild(element('text', { class: 'mark', x: xOf(i), y: bottom + 15,
                                        'text-anchor': 'middle' }, String(r.turn)));
    });
    svg.appendChild(element('text', { class: 'title', x: LEFT + plotWidth / 2, y: height - 3,
                                      'text-anchor': 'middle' }, 'turn'));

    // The median as a dashed line across, named at its right end over the times; the times
    // joined turn to turn.
    const middle = yOf(numbers.median);
    svg.appendChild(element('line', { class: 'median', 'data-seconds': secondsText(numbers.median),
                                      x1: LEFT, x2: LEFT + plotWidth, y1: middle, y2: middle,
                                      stroke: '#5ff', 'stroke-dasharray': '4 3' }));
    // Names stand out over the lines they cross: a black edge under each letter.
    const halo = { stroke: '#000', 'stroke-width': 3, 'paint-order': 'stroke' };
    svg.appendChild(element('polyline', { points: rows.map((r, i) => `${xOf(i)},${yOf(r.hundredths)}`).join(' '),
                                          fill: 'none', stroke: '#aa0', 'stroke-width': 1 }));
    rows.forEach((r, i) => {
      const point = element('circle', { class: 'time', 'data-turn': r.turn,
                                        'data-seconds': secondsText(r.hundredths),
                                        cx: xOf(i), cy: yOf(r.hundredths), r: 3, fill: '#ff5' });
      point.appendChild(element('title', {}, `turn ${r.turn}: ${secondsText(r.hundredths)} s`));
      svg.appendChild(point);
    });

    // Above the line, or below it where a time at the right end would stand under the name.
    const nameLeft = LEFT + plotWidth - 'median'.length * FONT * 0.6 - 4;
    const under = (y) => rows.some((r, i) => xOf(i) + 4 >= nameLeft &&
                                             Math.abs(yOf(r.hundredths) - (y - FONT * 0.35)) < FONT * 0.35 + 5);
    const nameY = under(middle - 4) && !under(middle + FONT + 2) ? middle + FONT + 2 : middle - 4;
    svg.appendChild(element('text', Object.assign({ class: 'median-label', x: LEFT + plotWidth,
                                                    y: nameY, 'text-anchor': 'end', fill: '#5ff' },
                                                  halo),
                            'median'));

    // The best ringed, named below it (a best stands low), kept inside the chart.
    const b = rows[numbers.bestAt];
    const bx = xOf(numbers.bestAt);
    const by = yOf(b.hundredths);
    svg.appendChild(element('circle', { class: 'best', 'data-turn': b.turn,
                                        'data-seconds': secondsText(b.hundredths),
                                        cx: bx, cy: by, r: 7, fill: 'none', stroke: '#5f5',
                                        'stroke-width': 2 }));
    const anchor = bx < LEFT + plotWidth / 4 ? 'start' : bx > LEFT + (3 * plotWidth) / 4 ? 'end' : 'middle';
    const labelX = anchor === 'start' ? bx - 6 : anchor === 'end' ? bx + 6 : bx;
    const labelY = by + 20 <= bottom - 2 ? by + 20 : by - 11;
    svg.appendChild(element('text', Object.assign({ class: 'best-label', x: labelX, y: labelY,
                                                    'text-anchor': anchor, fill: '#5f5' }, halo),
                            `best ${secondsText(b.hundredths)}`));
    return svg;
  }

  // The numbers as a list: [what, its value, its name in data-number].
  function numberList(values) {
    const n = times.numbers(values);
    const s = (h) => (h === null ? '\u2013' : `${secondsText(h)} s`);
    const list = document.createElement('dl');
    const items = [['Turns', String(n.turns), 'turns'], ['Best', s(n.best), 'best'],
                   ['Median', s(n.median), 'median'], ['Mean', s(n.mean), 'mean'],
                   [`Mean of last ${LAST}`, s(n.lastFive), 'last-five']];
    for (const item of items) {
      const pair = document.createElement('div');
      pair.dataset.number = item[2];
      const name = document.createElement('dt');
      name.textContent = item[0];
      const value = document.createElement('dd');
      value.textContent = item[1];
      pair.appendChild(name);
      pair.appendChild(value);
      list.appendChild(pair);
    }
    return list;
  }

  function download() {
    const url = URL.createObjectURL(new Blob([times.csv()], { type: 'text/csv' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = 'numblitz-times.csv';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // The column beside the picture takes the times when it is at least this wide (CSS px).
  const BESIDE_WIDTH = 260;
  const WIDE = '(min-aspect-ratio: 3/2)';

  // Beside the picture or below the game, by the column's width now; the footer says which.
  function place() {
    const game = document.getElementById('game');
    const stage = document.getElementById('stage');
    const note = document.getElementById('times-below');
    const column = game !== null && stage !== null
      ? game.getBoundingClientRect().width - stage.getBoundingClientRect().width : 0;
    const beside = window.matchMedia(WIDE).matches && column >= BESIDE_WIDTH;
    document.body.classList.toggle('times-beside', beside);
    if (note !== null) note.hidden = beside;
  }

  // After a game's farewell.
  times.show = (header) => {
    times.header = header;
    if (times.rows.length === 0 || document.getElementById('times-chart') !== null) return;
    let section = document.getElementById('times');
    if (section === null) {
      section = document.createElement('section');
      section.id = 'times';
      document.body.appendChild(section);
    }
    const heading = document.createElement('h2');
    heading.textContent = 'Your times';
    const button = document.createElement('button');
    button.id = 'download-times';
    button.type = 'button';
    button.textContent = 'Download times';
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', download);
    heading.appendChild(button);
    const plot = document.createElement('div');
    plot.className = 'plot';
    section.replaceChildren(heading, numberList(times.rows.map((r) => r.hundredths)), plot);
    section.hidden = false;
    document.body.classList.add('times-shown');
    place();

    // The chart as wide as its column, a little over half as high, never higher than the window.
    let drawnWidth = 0;
    const draw = () => {
      const width = Math.floor(plot.clientWidth);
      if (width <= LEFT + RIGHT || width === drawnWidth) return;
      drawnWidth = width;
      const height = Math.round(Math.max(120, Math.min(width * 0.55, 240, window.innerHeight - 24)));
      plot.replaceChildren(chart(times.rows, width, height));
    };
    draw();
    new ResizeObserver(draw).observe(plot);
    window.addEventListener('resize', place);
  };
  return times;
})();
