// The page's side of the browser host (src/hosts/web_page/page.hpp): the player's input queued for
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
  let countAt = 0;  // where the program keeps the count of events waiting
  const publishCount = () => {
    if (countAt !== 0) HEAP32[countAt >> 2] = events.length;
  };

  // ---- the program's one wait (nb_page_wait). Asyncify unwinds the program's stack into a
  // save area of the program's own and its entry point returns to the page; a timer that runs
  // out, or input, rewinds it to where it waited, inside that task. The runtime's own way
  // (Asyncify.handleSleep) allocates a save area, makes closures and goes through a wrapper at
  // each call into the program; this calls the exports as instantiated and makes nothing.
  let program = null;  // the program's exports, unwrapped
  let save = 0;  // the save area of the wait under way; 0 while the program runs
  let waits = 0;  // waits so far: a message or a timer for an earlier one is stale
  let timer = null;
  let inputWakeQueued = false;
  let unwinding = false;
  let rewinding = false;
  let result = 0;  // what the wait returns: 1 when input is waiting

  // A zero wait is a message to the page's own channel: a task of its own, so input and drawing
  // get their turn first, but without the 4 ms floor browsers put on chained timers.
  const channel = new MessageChannel();
  channel.port1.onmessage = (e) => {
    ++page.counts.handOvers;
    if (e.data === waits) resume();
  };
  const handOver = () => channel.port2.postMessage(waits);
  // The runtime would wrap every export for its own Asyncify.handleSleep, which nothing in this
  // program uses: each call into the program, the invoke_* wrappers' included, would go through
  // four more calls. It keeps the exports as they are. (A link above -O2 shortens their names;
  // the runtime's own functions for them still know them.)
  Module['preInit'] = () => {
    Asyncify.instrumentWasmExports = (exports) => {
      program = exports.main ? exports : {
        main: Module['_main'],
        asyncify_start_unwind: Module['_asyncify_start_unwind'],
        asyncify_stop_unwind: Module['_asyncify_stop_unwind'],
        asyncify_start_rewind: Module['_asyncify_start_rewind'],
        asyncify_stop_rewind: Module['_asyncify_stop_rewind'],
      };
      return exports;
    };
  };
  // The first wait unwinds to the runtime's own call of main, which then ends its run.
  const stopUnwinding = () => {
    if (!unwinding) return;
    unwinding = false;
    program.asyncify_stop_unwind();
  };
  Module['postRun'] = [stopUnwinding];
  // The program goes on from its wait, at once, in the task that calls this.
  function resume() {
    if (save === 0) return;
    const area = save;
    save = 0;
    if (timer !== null) clearTimeout(timer);
    timer = null;
    result = events.length > 0 ? 1 : 0;
    rewinding = true;
    program.asyncify_start_rewind(area);
    program.main();
    stopUnwinding();
  }
  const timeUp = () => {
    timer = null;
    ++page.counts.timers;
    if (page.timerHandsOver) handOver();
    else resume();
  };
  const inputWake = () => {
    inputWakeQueued = false;
    resume();
  };

  const page = {
    // How zero waits and timers hand back to the program; other values serve web/measure only.
    zeroWaitBy: 'message',  // or 'timeout': setTimeout(0)
    timerHandsOver: false,  // true: a timer that ran out hands over by a message
    // The page's tasks for the program since it started, for web/measure: timers that ran out,
    // messages to the channel, animation frames that drew.
    counts: { timers: 0, handOvers: 0, frames: 0 },

    // The program waits until input is waiting or timeoutMs has passed (< 0: no timer), its
    // stack kept in the `bytes` at `area`; on its way back, the wait returns 1 when input is
    // waiting, 0 when the time ran out. A timer runs out no earlier than asked (browsers take
    // whole ms and would cut the rest), so a wait until a moment takes one timer, not a second
    // one for what was cut. The timers the program sets from a timer's task are chained, and a
    // browser makes a chained one of under 4 ms last 4, which no wait of the game minds. Input
    // wakes it once the handler that took the input is done.
    wait(timeoutMs, area, bytes) {
      if (rewinding) {
        rewinding = false;
        program.asyncify_stop_rewind();
        return result;
      }
      save = area;
      ++waits;
      HEAP32[area >> 2] = area + 8;
      HEAP32[(area >> 2) + 1] = area + bytes;
      if (timeoutMs === 0) {
        if (page.zeroWaitBy === 'timeout') timer = setTimeout(resume, 0);
        else handOver();
      } else if (timeoutMs > 0) {
        timer = setTimeout(timeUp, Math.ceil(timeoutMs));
      }
      unwinding = true;
      program.asyncify_start_unwind(area);
      return 0;
    },

    // The program reads how many events are waiting from `at` in its memory.
    shareCount(at) {
      countAt = at;
      publishCount();
    },
    begun: false,  // the player has pressed a key or a button for the program
    push(kind, fields, timeStamp) {
      if (kind !== KIND.pointerMove) page.begun = true;
      events.push([kind].concat(fields, [timeStamp]));
      publishCount();
      if (save !== 0 && !inputWakeQueued) {
        inputWakeQueued = true;
        queueMicrotask(inputWake);
      }
    },
    takeEvent(fields, timeMs) {
      const e = events.shift();
      publishCount();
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
  const element = (id) => document.getElementById(id);
  const consoleArea = element('console');
  const canvas = element('screen');
  const stage = element('stage');
  const status = element('status');
  const soundButton = element('sound');
  const fullScreenButton = element('fullscreen');
  const againButton = element('again');
  const typingKey = element('typing');
  const typed = element('typed');
  if (canvas === null) return page;
  const context = canvas.getContext('2d', { alpha: false });

  // ---- the picture: 720 x 400, its changed rectangles copied from the program's memory at the
  // next animation frame, all that changed meanwhile together; shown at 4:3, crisp, as large as
  // the stage allows: the fitting rule of fit_picture, in device pixels. The stage is the page's
  // room for the picture, whatever the picture's size, so nothing moves when it changes.
  const WIDTH = 720;
  const HEIGHT = 400;
  let pixels = 0;
  let image = null;
  const pending = [];  // x, y, width, height of each rectangle
  let frameRequested = false;
  let firstBoardPending = false;
  page.firstBoardMs = null;

  // The stage's size in device pixels, from its size in CSS pixels (its box has no border nor
  // padding): whenever it changes, and with the window (a new device pixel ratio).
  const fit = () => {
    if (pixels === 0) return;
    const ratio = window.devicePixelRatio || 1;
    const room = stage.getBoundingClientRect();
    const width = Math.round(room.width * ratio);
    const height = Math.round(room.height * ratio);
    if (width <= 0 || height <= 0) return;
    canvas.style.width = `${_nb_web_fit_width(width, height) / ratio}px`;
    canvas.style.height = `${_nb_web_fit_height(width, height) / ratio}px`;
    canvas.style.visibility = 'visible';
  };
  new ResizeObserver(fit).observe(stage);
  window.addEventListener('resize', fit);

  const draw = () => {
    frameRequested = false;
    if (pixels === 0) return;
    ++page.counts.frames;
    // One view of the program's pixels, made again only when its memory has grown.
    if (image === null || image.data.buffer !== HEAPU8.buffer) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, WIDTH * HEIGHT * 4),
                            WIDTH, HEIGHT);
    }
    for (let i = 0; i < pending.length; i += 4) {
      context.putImageData(image, 0, 0, pending[i], pending[i + 1], pending[i + 2], pending[i + 3]);
    }
    pending.length = 0;
    if (firstBoardPending) {
      firstBoardPending = false;
      page.firstBoardMs = performance.now();
    }
  };

  page.showPicture = (address, rects, count) => {
    for (let i = 0; i < 4 * count; ++i) pending.push(HEAP32[(rects >> 2) + i]);
    if (pixels === 0) {
      pixels = address;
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
  };
  page.bell = () => {
    canvas.classList.remove('bell');
    void canvas.offsetWidth;  // restarts the flash
    canvas.classList.add('bell');
  };
  // Once the program has ended, the page's keys are the browser's again, and the picture keeps
  // the room it had while the program ran, whatever the page shows then (the end in the status
  // line, the times): the stage keeps the height the page gives it with neither, again after
  // each change of the window.
  let ended = false;
  const keepStage = () => {
    const classes = document.body.classList;
    classes.remove('ended');
    classes.add('measuring');
    stage.style.height = '';
    const height = stage.getBoundingClientRect().height;
    classes.remove('measuring');
    classes.add('ended');
    stage.style.height = `${height}px`;
  };
  window.addEventListener('resize', () => {
    if (ended) keepStage();
  });
  page.reportExit = (code) => {
    ended = true;
    keepStage();
    // News of a new build stays said.
    const news = status.classList.contains('news') ? ` ${status.textContent}` : '';
    status.textContent = `The program ended with exit code ${code}.${news}`;
    for (const key of document.querySelectorAll('#keys button')) key.disabled = true;
    typed.blur();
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
  // player has clicked, tapped or pressed a key in it; a phone counts the end of a tap, not its
  // start, so the audio made at a touch starts running when the touch ends. Sound comes after
  // input: every handler hands its input on first, and audio that fails (no AudioContext, one
  // whose constructor or nodes throw, one that never runs) leaves the page silent and nothing
  // more; the program then schedules no tone.
  let audio = null;
  let tone = null;
  let speaker = null;
  let volume = null;
  let audioFailed = false;
  let soundOn = true;
  const LOUDNESS = 0.08;
  page.tones = [];  // every change scheduled: [audio time in s, hz], for tests
  // A second of silence lets the audio clock rest (its rendering stops taking a core's time);
  // the next tone wakes it. Its clock stands still meanwhile, and the schedule takes its offset
  // afresh after a silence that long.
  const REST_AFTER_S = 1.0;
  let restTimer = null;
  let resting = false;
  const withAudio = (use) => {
    if (audio === null) return;
    try {
      use(audio);
    } catch (failed) {
      audio = null;
      audioFailed = true;
    }
  };
  const run = (context) => {
    const started = context.resume();
    if (started && typeof started.catch === 'function') started.catch(() => {});
  };
  const rest = () => {
    restTimer = null;
    withAudio((context) => {
      if (context.state !== 'running') return;
      resting = true;
      const suspended = context.suspend();
      if (suspended && typeof suspended.catch === 'function') suspended.catch(() => {});
    });
  };
  const startAudio = () => {
    if (audio !== null || audioFailed) return;
    try {
      const context = new AudioContext();
      const oscillator = context.createOscillator();
      oscillator.type = 'square';
      const on = context.createGain();
      on.gain.value = 0;
      const loudness = context.createGain();
      loudness.gain.value = soundOn ? LOUDNESS : 0;
      oscillator.connect(on).connect(loudness).connect(context.destination);
      oscillator.start();
      run(context);
      audio = context;
      tone = oscillator;
      speaker = on;
      volume = loudness;
    } catch (none) {
      audioFailed = true;  // no AudioContext, or one the browser will not make
      return;
    }
    restTimer = setTimeout(rest, REST_AFTER_S * 1000);
  };
  const letAudioRun = () => withAudio((context) => {
    if (context.state === 'suspended' && !resting) run(context);
  });
  // A context made at the player's first click runs a moment later: its clock stands still until
  // then, and what was scheduled on it plays from there.
  page.audioState = () => (audio !== null ? audio.state : 'none');
  page.audioTime = () => {
    let now = -1;
    withAudio((context) => {
      if (context.state !== 'closed') now = context.currentTime;
    });
    return typeof now === 'number' && now >= 0 ? now : -1;
  };
  page.scheduleTone = (at, hz) => {
    if (page.tones.length < 100000) page.tones.push([at, hz]);
    withAudio((context) => {
      if (hz > 0) tone.frequency.setValueAtTime(hz, at);
      speaker.gain.setValueAtTime(hz > 0 ? 1 : 0, at);
      if (restTimer !== null) clearTimeout(restTimer);
      restTimer = null;
      if (hz > 0) {
        resting = false;
        if (context.state === 'suspended') run(context);
      } else {
        restTimer = setTimeout(rest, (at - context.currentTime + REST_AFTER_S) * 1000);
      }
    });
  };
  const showSound = () => {
    soundButton.textContent = soundOn ? 'Sound: on' : 'Sound: off';
    soundButton.setAttribute('aria-pressed', soundOn ? 'true' : 'false');
  };
  soundButton.addEventListener('click', () => {
    soundOn = !soundOn;
    withAudio(() => {
      volume.gain.value = soundOn ? LOUDNESS : 0;
    });
    showSound();
  });
  showSound();

  // ---- full screen: the whole page, through the Fullscreen API where the browser has it.
  if (document.fullscreenEnabled) {
    fullScreenButton.addEventListener('click', () => {
      if (document.fullscreenElement) document.exitFullscreen();
      else document.documentElement.requestFullscreen().catch(() => {});
    });
    // The button says what a press does: into full screen, or back out of it.
    document.addEventListener('fullscreenchange', () => {
      const full = document.fullscreenElement !== null;
      fullScreenButton.textContent = full ? 'Leave full screen' : 'Full screen';
      fullScreenButton.setAttribute('aria-pressed', full ? 'true' : 'false');
    });
  } else {
    fullScreenButton.hidden = true;
  }

  // ---- the page's buttons never keep the keys from the game: a press on one leaves the focus
  // where it was (the keys go to the game wherever the focus is, but a focused button would take
  // Enter and Space for itself first).
  for (const button of document.querySelectorAll('button')) {
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', () => {
      if (document.activeElement === button) button.blur();
    });
  }

  // ---- the player's input. The pointer's place on the picture in device pixels, from where
  // the canvas really stands and how large it shows; the program finds the cell.
  const at = (e) => {
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    return [Math.floor((e.clientX - box.left) * ratio), Math.floor((e.clientY - box.top) * ratio),
            Math.round(box.width * ratio), Math.round(box.height * ratio)];
  };
  // The on-screen keys show on a touch screen, and from the first touch on any other.
  const showKeys = () => document.body.classList.add('touch');
  if (window.matchMedia('(pointer: coarse)').matches) showKeys();
  // Moves over the picture, and anywhere while a button pressed on it is held (the canvas
  // captures the pointer): the driver's pointer then stays at the picture's edge.
  canvas.addEventListener('pointermove', (e) => {
    page.push(KIND.pointerMove, [0, 0, 0].concat(at(e)), e.timeStamp);
  });
  canvas.addEventListener('pointerdown', (e) => {
    page.push(KIND.pointerDown, [0, 0, e.button].concat(at(e)), e.timeStamp);
    try {
      canvas.setPointerCapture(e.pointerId);
    } catch (notCaptured) {
      // a pointer the browser does not know (an event made by a script)
    }
    canvas.focus({ preventScroll: true });
    e.preventDefault();
    startAudio();
  });
  canvas.addEventListener('pointerup', (e) => {
    page.push(KIND.pointerUp, [0, 0, e.button].concat(at(e)), e.timeStamp);
  });
  // A pointer the browser takes away: every button is up.
  canvas.addEventListener('pointercancel', (e) => {
    page.push(KIND.pointerUp, [0, 0, -1].concat(at(e)), e.timeStamp);
  });
  // No menu for a long press or a right click on the picture.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  window.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'touch') showKeys();
    startAudio();
  });
  for (const activation of ['pointerup', 'click', 'keyup']) {
    window.addEventListener(activation, letAudioRun);
  }

  // The browser's own shortcuts stay the browser's: reload, close, new tab or window, the
  // address bar, full screen, the developer tools, zoom, tabs, history.
  const CTRL_KEEPS = new Set(['r', 'w', 't', 'n', 'l', 'q', 'f', 'p', 'd', 'h', 'j', 'o', 's',
                              'u', '+', '-', '=', '0', 'Tab', 'PageUp', 'PageDown', 'F4', 'F5']);
  const browserKeeps = (e) =>
    e.metaKey || e.key === 'F5' || e.key === 'F11' || e.key === 'F12' ||
    (e.ctrlKey && e.shiftKey && ['i', 'j', 'c', 'r', 'n', 't', 'w'].includes(e.key.toLowerCase())) ||
    (e.ctrlKey && CTRL_KEEPS.has(e.key.length === 1 ? e.key.toLowerCase() : e.key)) ||
    (e.altKey && ['ArrowLeft', 'ArrowRight', 'Home', 'F4', 'd', 'e', 'f'].includes(e.key));
  // Every key the game gets comes this way, from the keyboard, the on-screen keys or the system
  // keyboard's typing: its key name and physical key as a KeyboardEvent gives them. False when
  // the PC's keyboard has no such key.
  const sendKey = (key, code, ctrl, alt, timeStamp) => {
    if (ended || typeof _nb_web_key !== 'function') return false;
    const names = _nb_web_key_names();
    stringToUTF8(key, names, 64);
    stringToUTF8(code, names + 64, 64);
    const entry = _nb_web_key(ctrl ? 1 : 0, alt ? 1 : 0);
    if (entry < 0) return false;
    page.push(KIND.key, [entry & 255, entry >> 8, 0, 0, 0, 0, 0], timeStamp);
    startAudio();
    return true;
  };
  window.addEventListener('keydown', (e) => {
    if (ended) return;
    if (e.ctrlKey && (e.key === 'Pause' || e.key === 'Cancel')) {
      page.push(KIND.breakKey, [0, 0, 0, 0, 0, 0, 0], e.timeStamp);
      e.preventDefault();
    } else if (!browserKeeps(e) && sendKey(e.key, e.code, e.ctrlKey, e.altKey, e.timeStamp)) {
      e.preventDefault();
    }
    startAudio();
  });

  // ---- the on-screen keys, and a key that raises the system keyboard: an input whose typing
  // the game gets. A keyboard that names its keys is taken above, as any other; one that sends
  // text instead (a phone's, a composition) is taken from what the input gained or lost.
  for (const key of document.querySelectorAll('#keys button[data-key]')) {
    key.addEventListener('click', (e) => sendKey(key.dataset.key, '', false, false, e.timeStamp));
  }
  typingKey.addEventListener('click', () => {
    if (document.activeElement === typed) typed.blur();
    else typed.focus({ preventScroll: true });
  });
  const showTyping = () => {
    typingKey.setAttribute('aria-pressed', document.activeElement === typed ? 'true' : 'false');
  };
  typed.addEventListener('focus', showTyping);
  typed.addEventListener('blur', showTyping);
  let typedSoFar = '';
  const typedAfresh = () => {
    typed.value = '';
    typedSoFar = '';
  };
  typed.addEventListener('input', (e) => {
    const value = typed.value;
    if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      sendKey('Enter', '', false, false, e.timeStamp);
    } else if (value.startsWith(typedSoFar)) {
      for (const ch of value.slice(typedSoFar.length)) sendKey(ch, '', false, false, e.timeStamp);
    } else if (typedSoFar.startsWith(value)) {
      const lost = Array.from(typedSoFar).length - Array.from(value).length;
      for (let i = 0; i < lost; ++i) sendKey('Backspace', '', false, false, e.timeStamp);
    }
    typedSoFar = value;
    if (!e.isComposing) typedAfresh();
  });
  typed.addEventListener('compositionend', typedAfresh);

  // ---- installed and offline: the worker keeps the page's files (web/sw.js). A new build's
  // worker takes over as soon as it has them; the page then loads that build at once if the
  // player has not begun, or says, in the status line's colour for news, that New run does.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    const hadWorker = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (!hadWorker) return;  // the first worker keeps the build the page already is
      if (!page.begun) {
        location.reload();
        return;
      }
      status.textContent = 'A new version is ready: New run starts it.';
      status.classList.add('news');
    });
    page.offlineReady = navigator.serviceWorker.register('sw.js')
      .then(() => navigator.serviceWorker.ready.then(() => true), () => false);
  } else {
    page.offlineReady = Promise.resolve(false);
  }

  // Opened as a file, the browser will not let the page read its own program.
  if (location.protocol === 'file:') {
    status.textContent = 'This page must be served over HTTP to run (browsers do not let a page ' +
                         'opened as a file load its program): python3 -m http.server -d build-web';
  }

  // The command line: the address's query, which the program reads its args=... from.
  Module['arguments'] = [location.search];
  return page;
})();
