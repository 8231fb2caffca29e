// The page around the game's WebAssembly module: the command line from the URL, the canvas at
// the screen's size, the saved values' folder on the browser's persistent store, and the
// service worker that lets the installed game start offline.
'use strict';

(function () {
  // The game's screen shape (portrait) and the most device pixels per CSS pixel drawn: past 2
  // the software and phone GPUs lose more in fill rate than the eye gains in sharpness.
  const ASPECT = 9 / 16;
  const MAX_PIXEL_RATIO = 2;
  const DATA_DIR = '/data';
  const TRACE_FILE = '/trace.jsonl';

  // Developer options: URL parameter -> the desktop flag it stands for.
  const FLAGS = [
    ['autoplay', '--autoplay'],
    ['levels', '--levels'],
    ['seed', '--seed'],
    ['hold', '--hold'],
    ['style', '--style'],
  ];

  // The page's own parameter: ?trace=1 keeps the message trace for tests to read.
  const TRACE = 'trace';

  // A parameter the page does not take is named in a warning, never dropped unseen (a desktop
  // flag such as --replay needs files the browser does not have).
  function warnUnsupported(params) {
    const known = new Set(FLAGS.map(([name]) => name).concat(TRACE));
    const ignored = [...new Set(params.keys())].filter((name) => !known.has(name));
    for (const name of ignored)
      console.warn('page: the URL parameter "' + name + '" is not supported in the browser and ' +
                   'is ignored (supported: ' + [...known].join(', ') + ')');
  }

  function commandLine(search) {
    const params = new URLSearchParams(search);
    warnUnsupported(params);
    const args = [];
    for (const [name, flag] of FLAGS) {
      const value = params.get(name);
      if (value !== null && value !== '') args.push(flag, value);
    }
    args.push('--data-dir', DATA_DIR);
    if (params.get(TRACE) === '1') args.push('--trace', TRACE_FILE);
    return args;
  }

  const canvas = document.getElementById('canvas');
  const notice = document.getElementById('notice');
  // Milliseconds since navigation (performance.now()): the runtime ready, the first frame drawn.
  const times = {};
  window.quorvelTimes = times;

  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  // The largest 9:16 box that fits the visible viewport; the drawing buffer at the device's
  // pixel ratio, capped.
  function fitCanvas() {
    const view = window.visualViewport;
    const width = view ? view.width : window.innerWidth;
    const height = view ? view.height : window.innerHeight;
    let cssWidth = width;
    let cssHeight = width / ASPECT;
    if (cssHeight > height) {
      cssHeight = height;
      cssWidth = height * ASPECT;
    }
    cssWidth = Math.floor(cssWidth);
    cssHeight = Math.floor(cssHeight);
    const ratio = Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO);
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
    const bufferWidth = Math.round(cssWidth * ratio);
    const bufferHeight = Math.round(cssHeight * ratio);
    if (canvas.width !== bufferWidth) canvas.width = bufferWidth;
    if (canvas.height !== bufferHeight) canvas.height = bufferHeight;
  }
  fitCanvas();
  window.addEventListener('resize', fitCanvas);
  window.addEventListener('orientationchange', fitCanvas);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fitCanvas);

  // No pinch zoom, double-tap zoom, pull-to-refresh or long-press menu: the finale is a long
  // press, and a slide must never scroll the page.
  const stop = (event) => event.preventDefault();
  document.addEventListener('touchmove', stop, { passive: false });
  document.addEventListener('gesturestart', stop, { passive: false });
  document.addEventListener('dblclick', stop, { passive: false });
  document.addEventListener('contextmenu', stop);
  document.addEventListener('selectstart', stop);

  // Browsers refuse vibration before the first touch on the page, with a console error each
  // time (the autoplay bot plays untouched): until then it is silent here.
  if (typeof navigator.vibrate === 'function' && navigator.userActivation) {
    const vibrate = navigator.vibrate.bind(navigator);
    navigator.vibrate = (pattern) => navigator.userActivation.hasBeenActive && vibrate(pattern);
  }

  // The game logs through stdout; its level tag decides the console method, so an error line
  // of the game is a console error.
  function consoleLine(text, fallback) {
    if (text.includes('[error]') || text.includes('[critical]')) console.error(text);
    else if (text.includes('[warning]')) console.warn(text);
    else if (text.includes('[info]') || text.includes('[debug]')) console.log(text);
    else fallback(text);
  }

  // Syncs of the data folder still running (the game starts one after each commit).
  let pendingSyncs = 0;
  window.quorvelPendingSyncs = () => pendingSyncs;

  function fileSystem() {
    return Module.FS || window.FS;
  }

  // The saved values live in IndexedDB. The folder is filled from it before main runs; a store
  // the browser refuses (private mode, blocked storage) leaves an empty folder and play goes on.
  function mountData() {
    const fs = fileSystem();
    const idbfs = Module.IDBFS || window.IDBFS;
    fs.mkdir(DATA_DIR);
    if (!idbfs || !window.indexedDB) {
      console.warn('page: no IndexedDB here; saved values last only as long as this page');
      return;
    }
    try {
      fs.mount(idbfs, {}, DATA_DIR);
    } catch (error) {
      console.warn('page: cannot mount the saved values on IndexedDB: ' + error);
      return;
    }
    // Count every later sync (the game's, after each commit), so tests can tell when the
    // browser's store has caught up.
    const syncfs = fs.syncfs.bind(fs);
    fs.syncfs = function (populate, callback) {
      if (typeof populate === 'function') {
        callback = populate;
        populate = false;
      }
      pendingSyncs += 1;
      syncfs(populate, (error) => {
        pendingSyncs -= 1;
        if (callback) callback(error);
      });
    };
    Module.addRunDependency('quorvel-data');
    fs.syncfs(true, (error) => {
      if (error)
        console.warn('page: the saved values could not be read from IndexedDB (' + error +
                     '); the game starts from an empty store');
      Module.removeRunDependency('quorvel-data');
    });
  }

  // The message trace as JSON lines (with ?trace=1). The C library buffers the file, so what
  // it holds is pushed into the file system first when the module offers fflush (and runs).
  window.quorvelTrace = function () {
    const fs = fileSystem();
    if (!fs) return '';
    const running = times.runtimeReady !== undefined;
    if (running && typeof Module._fflush === 'function') Module._fflush(0);
    try {
      return fs.readFile(TRACE_FILE, { encoding: 'utf8' });
    } catch (error) {
      return '';
    }
  };

  function markFirstFrame() {
    // The game's main loop runs in the animation frame after main; the next one comes after
    // that frame was drawn.
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        times.firstFrame = performance.now();
      }));
  }

  window.Module = {
    arguments: commandLine(window.location.search),
    canvas: canvas,
    preRun: [mountData],
    print: (text) => consoleLine(text, console.log),
    printErr: (text) => consoleLine(text, console.warn),
    onRuntimeInitialized: () => {
      times.runtimeReady = performance.now();
      markFirstFrame();
    },
    onAbort: (what) => showNotice('The game stopped: ' + what),
  };
  // The module does not build its GL objects again after a lost context.
  canvas.addEventListener('webglcontextlost', () => {
    showNotice('The graphics were reset; reload the page to play on.');
  });

  const script = document.createElement('script');
  script.src = 'quorvel.js';
  script.onerror = () => showNotice('The game could not be loaded (quorvel.js).');
  document.body.appendChild(script);

  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((error) => {
        console.warn('page: no offline copy: ' + error);
      });
    });
  }
})();
