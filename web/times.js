// The player's times on the page (src/hosts/web/page_times.hpp): each hit's CSV row as the
// program hands it over, and after a game's farewell a small chart of the run's times, turn by
// turn, with the best and the median marked, and a button that downloads the rows as a CSV
// file. Nothing of it shows while the game runs. Emitted into the program's JavaScript after
// web/page.js (--pre-js), whose minifier knows no destructuring nor spread: none is used here.

var nbTimes = (function () {
  'use strict';

  const MAX_ROWS = 100000;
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
    show() {},
  };
  if (typeof document === 'undefined') return times;

  const SVG = 'http://www.w3.org/2000/svg';
  const WIDTH = 440;
  const HEIGHT = 150;
  const LEFT = 44;
  const RIGHT = 100;  // the labels of the best and the median stand right of the times
  const TOP = 10;
  const BOTTOM = 22;
  const LABEL_GAP = 12;

  // Hundredths as the game writes them: 43 is 0.43.
  const secondsText = (h) => `${Math.floor(h / 100)}.${String(h % 100).padStart(2, '0')}`;

  const element = (name, attributes, text) => {
    const e = document.createElementNS(SVG, name);
    for (const key of Object.keys(attributes)) e.setAttribute(key, String(attributes[key]));
    if (text !== undefined) e.textContent = text;
    return e;
  };

  // The median of the times in hundredths (of an even count, the mean of the middle two).
  const median = (values) => {
    const sorted = values.slice().sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  };

  function chart(rows) {
    const values = rows.map((r) => r.hundredths);
    const top = Math.max(10, Math.max.apply(null, values) * 1.1);
    const plotWidth = WIDTH - LEFT - RIGHT;
    const plotHeight = HEIGHT - TOP - BOTTOM;
    const xOf = (i) => (rows.length === 1 ? LEFT + plotWidth / 2
                                          : LEFT + (i * plotWidth) / (rows.length - 1));
    const yOf = (h) => TOP + plotHeight - (h / top) * plotHeight;
    const svg = element('svg', { id: 'times-chart', width: WIDTH, height: HEIGHT,
                                 viewBox: `0 0 ${WIDTH} ${HEIGHT}`, role: 'img',
                                 'aria-label': 'The times of this run, turn by turn',
                                 'font-family': 'monospace', 'font-size': 11 });
    const axis = { stroke: '#777', 'stroke-width': 1 };
    svg.appendChild(element('line', Object.assign({ x1: LEFT, y1: TOP, x2: LEFT, y2: TOP + plotHeight }, axis)));
    svg.appendChild(element('line', Object.assign({ x1: LEFT, y1: TOP + plotHeight, x2: WIDTH - RIGHT,
                                                    y2: TOP + plotHeight }, axis)));
    svg.appendChild(element('text', { x: LEFT - 4, y: TOP + plotHeight, 'text-anchor': 'end',
                                      fill: '#aaa' }, '0 s'));
    svg.appendChild(element('text', { x: LEFT - 4, y: TOP + 8, 'text-anchor': 'end', fill: '#aaa' },
                            `${secondsText(Math.round(top))} s`));

    // The median as a dashed line across, the times joined turn to turn.
    const middle = median(values);
    svg.appendChild(element('line', { class: 'median', 'data-seconds': secondsText(Math.round(middle)),
                                      x1: LEFT, x2: WIDTH - RIGHT, y1: yOf(middle), y2: yOf(middle),
                                      stroke: '#5ff', 'stroke-dasharray': '4 3' }));
    svg.appendChild(element('polyline', { points: rows.map((r, i) => `${xOf(i)},${yOf(r.hundredths)}`).join(' '),
                                          fill: 'none', stroke: '#aa0', 'stroke-width': 1 }));

    // The best is the first of the smallest, as the game keeps it.
    let best = 0;
    rows.forEach((r, i) => { if (r.hundredths < rows[best].hundredths) best = i; });
    const labelEvery = Math.ceil(rows.length / 20);
    rows.forEach((r, i) => {
      const point = element('circle', { class: 'time', 'data-turn': r.turn,
                                        'data-seconds': secondsText(r.hundredths),
                                        cx: xOf(i), cy: yOf(r.hundredths), r: 3, fill: '#ff5' });
      point.appendChild(element('title', {}, `turn ${r.turn}: ${secondsText(r.hundredths)} s`));
      svg.appendChild(point);
      if (i % labelEvery === 0) {
        svg.appendChild(element('text', { x: xOf(i), y: HEIGHT - 8, 'text-anchor': 'middle',
                                          fill: '#aaa' }, String(r.turn)));
      }
    });
    const b = rows[best];
    svg.appendChild(element('circle', { class: 'best', 'data-turn': b.turn,
                                        'data-seconds': secondsText(b.hundredths),
                                        cx: xOf(best), cy: yOf(b.hundredths), r: 7, fill: 'none',
                                        stroke: '#5f5', 'stroke-width': 2 }));
    // The two labels at their heights in the margin, apart enough to read; the best is never
    // above the median.
    const medianY = yOf(middle);
    const bestY = Math.max(yOf(b.hundredths), medianY + LABEL_GAP);
    const labelX = WIDTH - RIGHT + 8;
    svg.appendChild(element('text', { x: labelX, y: medianY + 4, fill: '#5ff' },
                            `median ${secondsText(Math.round(middle))} s`));
    svg.appendChild(element('text', { x: labelX, y: bestY + 4, fill: '#5f5' },
                            `best ${secondsText(b.hundredths)} s`));
    return svg;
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

  // After a game's farewell, below it.
  times.show = (header) => {
    times.header = header;
    if (times.rows.length === 0 || document.getElementById('times') !== null) return;
    const section = document.createElement('section');
    section.id = 'times';
    section.style.cssText = 'margin: 0 0.5em; text-align: left; font-size: 12px; color: #aaa;';
    const heading = document.createElement('div');
    heading.textContent = 'Your times, turn by turn ';
    const button = document.createElement('button');
    button.id = 'download-times';
    button.type = 'button';
    button.textContent = 'Download times';
    button.style.cssText = 'font: inherit; background: #222; color: #ccc; border: 1px solid #555; ' +
                           'padding: 2px 8px; margin-left: 1em;';
    button.addEventListener('click', download);
    heading.appendChild(button);
    section.appendChild(heading);
    section.appendChild(chart(times.rows));
    const farewell = document.getElementById('console');
    if (farewell !== null) farewell.after(section);
    else document.body.appendChild(section);
  };
  return times;
})();
