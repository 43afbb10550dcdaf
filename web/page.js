// The page's side of the browser host (src/hosts/web/page.hpp): the player's input queued for
// the program, the one wait the program makes, and the PC's screen drawn as text. Emitted into
// the program's JavaScript ahead of the rest (--pre-js).

var nbPage = (function () {
  'use strict';

  // Input not yet taken by the program: [kind, ctrl, column, row, button, key name].
  const KIND = { key: 0, mouseMove: 1, mouseDown: 2, mouseUp: 3, breakKey: 4 };
  const events = [];
  // Settles the program's pending wait; null while the program runs.
  let wake = null;

  // A zero wait is a message to the page's own channel: a task of its own, so input and drawing
  // get their turn first, but without the 4 ms floor browsers put on chained timers. A timer
  // that ran out hands over the same way, so that the program, resumed outside any timer,
  // starts its next timer unclamped.
  const channel = new MessageChannel();
  const turns = [];
  channel.port1.onmessage = () => turns.shift()();
  function nextTask(fn) {
    turns.push(fn);
    channel.port2.postMessage(null);
  }

  const page = {
    // How zero waits and timers hand back to the program; other values serve web/measure only.
    zeroWaitBy: 'message',  // or 'timeout': setTimeout(0)
    timerHandsOver: true,   // false: resume inside the timer's own task

    // Settles with 1 when input is waiting, 0 when the time ran out. timeoutMs < 0: no timer.
    wait(timeoutMs) {
      return new Promise((resolve) => {
        let timer = null;
        const settle = () => {
          if (wake !== settle) return;
          wake = null;
          if (timer !== null) clearTimeout(timer);
          resolve(events.length > 0 ? 1 : 0);
        };
        wake = settle;
        if (timeoutMs === 0) {
          if (page.zeroWaitBy === 'timeout') timer = setTimeout(settle, 0);
          else nextTask(settle);
        } else if (timeoutMs > 0) {
          timer = setTimeout(() => {
            timer = null;
            if (page.timerHandsOver) nextTask(settle);
            else settle();
          }, timeoutMs);
        }
      });
    },

    push(kind, ctrl, column, row, button, key) {
      events.push([kind, ctrl ? 1 : 0, column, row, button, key]);
      if (wake !== null) wake();
    },
    hasInput() {
      return events.length > 0;
    },
    takeEvent(fields, keyBuffer, keyCapacity) {
      const e = events.shift();
      if (e === undefined) return false;
      for (let i = 0; i < 5; ++i) HEAP32[(fields >> 2) + i] = e[i];
      stringToUTF8(e[5], keyBuffer, keyCapacity);
      return true;
    },

    showScreen() {},
    showConsoleText() {},
    bell() {},
    reportExit() {},
  };

  if (typeof document === 'undefined') return page;

  // ---- the page's elements: the host's own screen (console), the PC's screen, a status line
  const consoleArea = document.getElementById('console');
  const screen = document.getElementById('screen');
  const status = document.getElementById('status');

  // The colour adapter's sixteen colours.
  const PALETTE = [
    '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
  ];
  const escape = (ch) => (ch === '<' ? '&lt;' : ch === '&' ? '&amp;' : ch === '>' ? '&gt;' : ch);
  let shownColumns = 80;
  let shownRows = 25;
  // One element a row, each redrawn only when its cells changed: most pictures differ from the
  // last in a row or two (the time box), and the page lays out only what was replaced.
  let rowElements = [];
  let rowHtml = [];

  const rowOf = (glyphs, attributes, columns, r, cursorColumn, blink) => {
    const parts = [];
    let runStyle = null;
    let run = '';
    const flush = () => {
      if (run !== '') parts.push(runStyle, escape(run), '</span>');
      run = '';
    };
    for (let c = 0; c < columns; ++c) {
      const i = r * columns + c;
      const attr = HEAPU8[attributes + i];
      const background = blink ? (attr >> 4) & 7 : attr >> 4;
      const classes = [];
      if (blink && (attr & 0x80) !== 0) classes.push('blink');
      if (c === cursorColumn) classes.push('cursor');
      const style = `<span style="color:${PALETTE[attr & 15]};background:${PALETTE[background]}"` +
                    (classes.length ? ` class="${classes.join(' ')}">` : '>');
      if (style !== runStyle) {
        flush();
        runStyle = style;
      }
      run += String.fromCharCode(HEAPU16[(glyphs >> 1) + i]);
    }
    flush();
    return parts.join('');
  };

  page.showScreen = (glyphs, attributes, columns, rows, cursorColumn, cursorRow, cursorShown,
                     blink) => {
    if (columns !== shownColumns || rows !== shownRows || rowElements.length !== rows) {
      shownColumns = columns;
      shownRows = rows;
      screen.textContent = '';
      rowElements = [];
      rowHtml = [];
      for (let r = 0; r < rows; ++r) {
        rowElements.push(screen.appendChild(document.createElement('span')));
        rowHtml.push(null);
        screen.appendChild(document.createTextNode('\n'));
      }
    }
    for (let r = 0; r < rows; ++r) {
      const html = rowOf(glyphs, attributes, columns, r,
                         cursorShown && r === cursorRow ? cursorColumn : -1, blink);
      if (html !== rowHtml[r]) {
        rowElements[r].innerHTML = html;
        rowHtml[r] = html;
      }
    }
    screen.hidden = false;
    consoleArea.hidden = true;
    status.textContent = '';
  };
  page.showConsoleText = (text) => {
    consoleArea.textContent = text;
    consoleArea.hidden = false;
    screen.hidden = true;
    status.textContent = '';
  };
  page.bell = () => {
    screen.classList.remove('bell');
    void screen.offsetWidth;  // restarts the flash
    screen.classList.add('bell');
  };
  page.reportExit = (code) => {
    status.textContent = `The program ended with exit code ${code}.`;
  };

  // ---- the player's input
  const cellAt = (e) => {
    const box = screen.getBoundingClientRect();
    const column = Math.floor(((e.clientX - box.left) / box.width) * shownColumns);
    const row = Math.floor(((e.clientY - box.top) / box.height) * shownRows);
    return [Math.min(Math.max(column, 0), shownColumns - 1),
            Math.min(Math.max(row, 0), shownRows - 1)];
  };
  screen.addEventListener('mousemove', (e) => {
    const [column, row] = cellAt(e);
    page.push(KIND.mouseMove, false, column, row, 0, '');
  });
  screen.addEventListener('mousedown', (e) => {
    const [column, row] = cellAt(e);
    page.push(KIND.mouseMove, false, column, row, 0, '');
    page.push(KIND.mouseDown, false, column, row, e.button, '');
    e.preventDefault();
  });
  window.addEventListener('mouseup', (e) => page.push(KIND.mouseUp, false, 0, 0, e.button, ''));
  screen.addEventListener('contextmenu', (e) => e.preventDefault());
  window.addEventListener('keydown', (e) => {
    if (e.ctrlKey && (e.key === 'Pause' || e.key === 'Cancel')) {
      page.push(KIND.breakKey, true, 0, 0, 0, '');
    } else if (!e.metaKey && !e.altKey) {
      page.push(KIND.key, e.ctrlKey, 0, 0, 0, e.key);
    } else {
      return;
    }
    e.preventDefault();
  });

  // The command line: each arg=... of the page's address, in order.
  Module['arguments'] = new URLSearchParams(location.search).getAll('arg');
  return page;
})();
