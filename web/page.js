// The page's side of the browser host (src/hosts/web/page.hpp): the player's input queued for
// the program, the one wait the program makes, the PC's picture on a canvas, the host's own
// screen in the console area, and the speaker as a square wave on the page's audio clock.
// Emitted into the program's JavaScript ahead of the rest (--pre-js), whose minifier knows no
// destructuring nor spread: none is used here.

var nbPage = (function () {
  'use strict';

  // Input not yet taken by the program: [kind, code, scan, button, x, y, width, height] and
  // the event's timeStamp.
  const KIND = { key: 0, pointerMove: 1, pointerDown: 2, pointerUp: 3, breakKey: 4 };
  const events = [];
  // Settles the program's pending wait; null while the program runs.
  let wake = null;

  // A zero wait is a message to the page's own channel: a task of its own, so input and drawing
  // get their turn first, but without the 4 ms floor browsers put on chained timers.
  const channel = new MessageChannel();
  const turns = [];
  channel.port1.onmessage = () => {
    ++page.counts.handOvers;
    turns.shift()();
  };
  function nextTask(fn) {
    turns.push(fn);
    channel.port2.postMessage(null);
  }

  const page = {
    // How zero waits and timers hand back to the program; other values serve web/measure only.
    zeroWaitBy: 'message',  // or 'timeout': setTimeout(0)
    timerHandsOver: false,  // true: a timer that ran out hands over by a message
    // The page's tasks for the program since it started, for web/measure: timers that ran out,
    // messages to the channel, animation frames that drew.
    counts: { timers: 0, handOvers: 0, frames: 0 },

    // Settles with 1 when input is waiting, 0 when the time ran out. timeoutMs < 0: no timer.
    // A timer runs out no earlier than asked (browsers take whole ms and would cut the rest),
    // so a wait until a moment takes one timer, not a second one for what was cut. The program
    // goes on inside the timer's own task: the timers it sets from there are chained, and a
    // browser makes a chained one of under 4 ms last 4, which no wait of the game minds.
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
            ++page.counts.timers;
            if (page.timerHandsOver) nextTask(settle);
            else settle();
          }, Math.ceil(timeoutMs));
        }
      });
    },

    push(kind, fields, timeStamp) {
      events.push([kind].concat(fields, [timeStamp]));
      if (wake !== null) wake();
    },
    hasInput() {
      return events.length > 0;
    },
    takeEvent(fields, timeMs) {
      const e = events.shift();
      if (e === undefined) return false;
      for (let i = 0; i < 8; ++i) HEAP32[(fields >> 2) + i] = e[i] | 0;
      HEAPF64[timeMs >> 3] = e[8];
      return true;
    },

    showPicture() {},
    showConsoleText() {},
    bell() {},
    markFirstBoard() {},
    recordClick() {},
    reportExit() {},
    audioTime() { return -1; },
    scheduleTone() {},
  };

  if (typeof document === 'undefined') return page;

  // ---- the page's elements
  const consoleArea = document.getElementById('console');
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const soundButton = document.getElementById('sound');
  const againButton = document.getElementById('again');
  if (canvas === null) return page;
  const context = canvas.getContext('2d', { alpha: false });

  // ---- the picture: 720 x 400, its changed rectangles copied from the program's memory at the
  // next animation frame, all that changed meanwhile together; shown at 4:3, crisp, as large as
  // the window allows (the fitting rule of fit_picture, in device pixels).
  const WIDTH = 720;
  const HEIGHT = 400;
  let pixels = 0;
  let pending = [];
  let frameRequested = false;
  let firstBoardPending = false;
  page.firstBoardMs = null;

  const fit = () => {
    if (typeof _nb_web_fit_width !== 'function') return;
    const ratio = window.devicePixelRatio || 1;
    const stage = canvas.parentElement.getBoundingClientRect();
    const footer = document.getElementById('footer').getBoundingClientRect().height;
    const w = Math.floor(stage.width * ratio);
    const h = Math.floor(Math.max(window.innerHeight - stage.top - footer - 16, 120) * ratio);
    canvas.style.width = `${_nb_web_fit_width(w, h) / ratio}px`;
    canvas.style.height = `${_nb_web_fit_height(w, h) / ratio}px`;
  };
  window.addEventListener('resize', fit);

  const draw = () => {
    frameRequested = false;
    if (pixels === 0) return;
    ++page.counts.frames;
    const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, WIDTH * HEIGHT * 4),
                                WIDTH, HEIGHT);
    for (const r of pending) context.putImageData(image, 0, 0, r[0], r[1], r[2], r[3]);
    pending = [];
    if (firstBoardPending) {
      firstBoardPending = false;
      page.firstBoardMs = performance.now();
    }
  };

  page.showPicture = (address, rects, count) => {
    pixels = address;
    for (let i = 0; i < count; ++i) {
      const r = (rects >> 2) + 4 * i;
      pending.push([HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]]);
    }
    if (canvas.hidden) {
      canvas.hidden = false;
      consoleArea.hidden = true;
      status.textContent = '';
      fit();
    }
    if (!frameRequested && pending.length > 0) {
      frameRequested = true;
      requestAnimationFrame(draw);
    }
  };
  // The board is on the canvas with the next frame, or already when no frame is pending.
  page.markFirstBoard = () => {
    if (frameRequested) firstBoardPending = true;
    else page.firstBoardMs = performance.now();
  };
  page.showConsoleText = (text) => {
    consoleArea.textContent = text;
    consoleArea.hidden = false;
    canvas.hidden = true;
    status.textContent = '';
  };
  page.bell = () => {
    const shown = canvas.hidden ? consoleArea : canvas;
    shown.classList.remove('bell');
    void shown.offsetWidth;  // restarts the flash
    shown.classList.add('bell');
  };
  // Once the program has ended, the page's keys are the browser's again.
  let ended = false;
  page.reportExit = (code) => {
    ended = true;
    status.textContent = `The program ended with exit code ${code}.`;
    againButton.hidden = false;
    // The last screen stays as the adapter shows it: its cursor and blinking characters blink.
    const blink = () => {
      const nextMs = _nb_web_blink_after_end();
      if (nextMs >= 0) setTimeout(blink, nextMs + 1);
    };
    setTimeout(blink, 0);
  };
  againButton.addEventListener('click', () => location.reload());

  // The PC's screen as text, a line a row: a read-only view for tests and tools.
  page.screenText = () =>
    typeof _nb_web_screen_text === 'function' ? UTF8ToString(_nb_web_screen_text()) : '';

  // The program's click timings, for web/measure: [the time its clock reading gave, the event's
  // timeStamp, when the reading was taken], in ms on performance.now()'s clock.
  page.clicks = [];
  page.recordClick = (clockMs, eventMs, takenMs) => {
    if (page.clicks.length < 10000) page.clicks.push([clockMs, eventMs, takenMs]);
  };

  // ---- sound: one square wave whose frequency and on/off follow the speaker's changes, each
  // set at its time on the audio clock; a second gain is the player's sound switch, so a note
  // takes its time whether it is heard or not. Browsers let a page make sound only after the
  // player has clicked or pressed a key in it.
  let audio = null;
  let tone = null;
  let speaker = null;
  let volume = null;
  let soundOn = true;
  const LOUDNESS = 0.08;
  page.tones = [];  // every change scheduled: [audio time in s, hz], for tests
  // A second of silence lets the audio clock rest (its rendering stops taking a core's time);
  // the next tone wakes it. Its clock stands still meanwhile, and the schedule takes its offset
  // afresh after a silence that long.
  const REST_AFTER_S = 1.0;
  let restTimer = null;
  const rest = () => {
    restTimer = null;
    if (audio.state === 'running') audio.suspend();
  };
  const startAudio = () => {
    if (audio !== null || typeof AudioContext === 'undefined') return;
    audio = new AudioContext();
    tone = audio.createOscillator();
    tone.type = 'square';
    speaker = audio.createGain();
    speaker.gain.value = 0;
    volume = audio.createGain();
    volume.gain.value = soundOn ? LOUDNESS : 0;
    tone.connect(speaker).connect(volume).connect(audio.destination);
    tone.start();
    audio.resume();
    restTimer = setTimeout(rest, REST_AFTER_S * 1000);
  };
  // A context made at the player's first click runs a moment later: its clock stands still until
  // then, and what was scheduled on it plays from there.
  page.audioState = () => (audio !== null ? audio.state : 'none');
  page.audioTime = () => (audio !== null && audio.state !== 'closed' ? audio.currentTime : -1);
  page.scheduleTone = (at, hz) => {
    if (page.tones.length < 100000) page.tones.push([at, hz]);
    if (hz > 0) tone.frequency.setValueAtTime(hz, at);
    speaker.gain.setValueAtTime(hz > 0 ? 1 : 0, at);
    if (restTimer !== null) clearTimeout(restTimer);
    restTimer = null;
    if (hz > 0) {
      if (audio.state === 'suspended') audio.resume();
    } else {
      restTimer = setTimeout(rest, (at - audio.currentTime + REST_AFTER_S) * 1000);
    }
  };
  const showSound = () => {
    soundButton.textContent = soundOn ? 'Sound: on' : 'Sound: off';
    soundButton.setAttribute('aria-pressed', soundOn ? 'true' : 'false');
  };
  soundButton.addEventListener('click', () => {
    soundOn = !soundOn;
    if (volume !== null) volume.gain.value = soundOn ? LOUDNESS : 0;
    showSound();
  });
  showSound();

  // ---- the player's input. The pointer's place on the picture in device pixels, from where
  // the canvas really stands and how large it shows; the program finds the cell.
  const at = (e) => {
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    return [Math.floor((e.clientX - box.left) * ratio), Math.floor((e.clientY - box.top) * ratio),
            Math.round(box.width * ratio), Math.round(box.height * ratio)];
  };
  // Moves over the picture, and anywhere while a button pressed on it is held (the canvas
  // captures the pointer): the driver's pointer then stays at the picture's edge.
  canvas.addEventListener('pointermove', (e) => {
    page.push(KIND.pointerMove, [0, 0, 0].concat(at(e)), e.timeStamp);
  });
  canvas.addEventListener('pointerdown', (e) => {
    startAudio();
    page.push(KIND.pointerDown, [0, 0, e.button].concat(at(e)), e.timeStamp);
    try {
      canvas.setPointerCapture(e.pointerId);
    } catch (notCaptured) {
      // a pointer the browser does not know (an event made by a script)
    }
    canvas.focus();
    e.preventDefault();
  });
  canvas.addEventListener('pointerup', (e) => {
    page.push(KIND.pointerUp, [0, 0, e.button].concat(at(e)), e.timeStamp);
  });
  // A pointer the browser takes away (a touch turned into a scroll, say): every button is up.
  canvas.addEventListener('pointercancel', (e) => {
    page.push(KIND.pointerUp, [0, 0, -1].concat(at(e)), e.timeStamp);
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  window.addEventListener('pointerdown', startAudio);

  // The browser's own shortcuts stay the browser's: reload, close, new tab or window, the
  // address bar, full screen, the developer tools, zoom, tabs, history.
  const CTRL_KEEPS = new Set(['r', 'w', 't', 'n', 'l', 'q', 'f', 'p', 'd', 'h', 'j', 'o', 's',
                              'u', '+', '-', '=', '0', 'Tab', 'PageUp', 'PageDown', 'F4', 'F5']);
  const browserKeeps = (e) =>
    e.metaKey || e.key === 'F5' || e.key === 'F11' || e.key === 'F12' ||
    (e.ctrlKey && e.shiftKey && ['i', 'j', 'c', 'r', 'n', 't', 'w'].includes(e.key.toLowerCase())) ||
    (e.ctrlKey && CTRL_KEEPS.has(e.key.length === 1 ? e.key.toLowerCase() : e.key)) ||
    (e.altKey && ['ArrowLeft', 'ArrowRight', 'Home', 'F4', 'd', 'e', 'f'].includes(e.key));
  const pcKey = (e) => {
    if (typeof _nb_web_key !== 'function') return -1;
    const names = _nb_web_key_names();
    stringToUTF8(e.key, names, 64);
    stringToUTF8(e.code, names + 64, 64);
    return _nb_web_key(e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0);
  };
  window.addEventListener('keydown', (e) => {
    // Keys typed on the page's own buttons work those buttons.
    if (ended || e.target instanceof HTMLButtonElement) return;
    startAudio();
    if (e.ctrlKey && (e.key === 'Pause' || e.key === 'Cancel')) {
      page.push(KIND.breakKey, [0, 0, 0, 0, 0, 0, 0], e.timeStamp);
      e.preventDefault();
      return;
    }
    if (browserKeeps(e)) return;
    const entry = pcKey(e);
    if (entry < 0) return;
    page.push(KIND.key, [entry & 255, entry >> 8, 0, 0, 0, 0, 0], e.timeStamp);
    e.preventDefault();
  });

  // Opened as a file, the browser will not let the page read its own program.
  if (location.protocol === 'file:') {
    status.textContent = 'This page must be served over HTTP to run (browsers do not let a page ' +
                         'opened as a file load its program): python3 -m http.server -d build-web';
  }

  // The command line: the address's query, which the program reads its args=... from.
  Module['arguments'] = [location.search];
  return page;
})();
