// The page: loads the WebAssembly module, runs the show on it from power-on, and keeps the
// page's side of the web frontend: the sound and its clock, a picture on every display
// refresh, the keys, pause, mute, fullscreen, and playing again after the closing page.
import { SilentClock, SoundOutput, webAudioMissing } from './sound.js';
import { Screen } from './screen.js';
import { usageOfCode } from './keys.js';

const $ = (id) => document.getElementById(id);
const stage = $('stage');
const controls = $('controls');
const kIdleMs = 2500;  // the controls and the pointer hide after this long without a move
const kSoundStartMs = 3000;  // how long the sound may take to start after the click or key
const soundCheck = new URLSearchParams(location.search).has('sound-check');

let core = null;
let screen = null;
let clock = null;      // a SoundOutput or a SilentClock once the show has started
let starting = null;   // the SoundOutput waiting to start
let state = 'loading'; // loading, ready, starting, playing, paused, ended, failed
let endTime = null;    // emulated ns of the program's end, once it has ended
let muted = false;
let refreshMs = 1000 / 60;  // the display's refresh period, as measured
let lastRefresh = 0;
let idleTimer = 0;
const events = [];
const cardSound = [];  // the sound check: runs of the card's sound as the machine handed it out
const keysSent = [];  // {code, down, time}: each key event sent, with the machine's time then
const keysDown = new Set();   // codes sent to the emulated keyboard and not yet released
const keysTaken = new Set();  // codes the page took for itself (their release too)

// ---- Messages ------------------------------------------------------------------------------

function fail(text) {
  state = 'failed';
  $('message-text').textContent = text;
  $('message').hidden = false;
  for (const id of ['start', 'loading', 'paused', 'controls']) $(id).hidden = true;
}

function notice(text, ms = 0) {
  const element = $('notice');
  element.textContent = text;
  element.hidden = false;
  clearTimeout(notice.timer);
  if (ms > 0) notice.timer = setTimeout(() => { element.hidden = true; }, ms);
}

// ---- The module's way out (page_bridge.js) -------------------------------------------------

const bridge = {
  heard: () => (clock ? clock.heard() : 0),
  sound: (samples) => { if (clock) clock.push(samples); },
  note: (event) => {
    events.push(event);
    if (event.name === 'exit') endTime = event.time;
  },
  console: (text) => console.log(text),
};

if (soundCheck) {
  bridge.cardSound = (samples, rate, start) => {
    const run = cardSound[cardSound.length - 1];
    if (run && run.rate === rate) {
      run.blocks.push(samples);
    } else {
      cardSound.push({ rate, start, blocks: [samples] });
    }
  };
}

// ---- Loading -------------------------------------------------------------------------------

// A module of one function using WebAssembly's 128-bit SIMD, which the show's module needs.
const kSimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1,
                                   0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);

async function load() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run WebAssembly, which trefoil is made of. ' +
         'Any current Firefox, Chrome, Edge or Safari can.');
    return;
  }
  if (!WebAssembly.validate(kSimdProbe)) {
    fail('This browser\u2019s WebAssembly has no SIMD (128-bit vectors), which trefoil uses. ' +
         'Any current Firefox, Chrome, Edge or Safari has it.');
    return;
  }
  let createCore;
  try {
    createCore = (await import('./trefoil-core.js')).default;
  } catch (error) {
    fail(`The page could not load its script trefoil-core.js (${error.message}). ` +
         'Serve the whole folder the page came in.');
    return;
  }
  const wasmFailed = (error) => fail('The page could not load trefoil-core.wasm, the show ' +
    `itself (${error.message || error}). Serve the whole folder the page came in.`);
  core = await createCore({
    page: bridge,
    printErr: (text) => console.warn(text),
    // The module's own file, fetched here so that a failure has a plain reason.
    instantiateWasm: (imports, receive) => {
      fetch(new URL('trefoil-core.wasm', import.meta.url)).then((response) => {
        if (!response.ok) throw new Error(`HTTP ${response.status} ${response.statusText}`);
        return response.arrayBuffer();
      }).then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => receive(result.instance, result.module), wasmFailed);
      return {};
    },
    onAbort: (what) => {
      if (state !== 'failed') fail(`The show stopped with an error (${what}). Reload the page.`);
    },
  });
  screen = new Screen(core, stage, $('screen'));
  run();
  requestAnimationFrame(refresh);
  state = 'ready';
  $('loading').hidden = true;
  $('start').hidden = false;
}

// Runs the program from power-on. Before the sound starts it waits with its first frame up.
function run() {
  endTime = null;
  core.ccall('trefoil_run', 'number', [], [], { async: true }).then(() => {
    if (clock) clock.finish();
  }, (error) => {
    fail(`The show stopped with an error (${error.message || error}). Reload the page.`);
  });
}

// ---- Starting, pausing, muting, playing again ----------------------------------------------

function start() {
  if (state !== 'ready') return;
  state = 'starting';
  $('start').hidden = true;
  let missing = webAudioMissing();
  let output = null;
  if (!missing) {
    try {
      output = new SoundOutput();
    } catch (error) {
      missing = `Web Audio could not start (${error.message}).`;
    }
  }
  if (!output) {
    notice(`${missing} The show plays without sound.`, 8000);
    begin(new SilentClock());
    return;
  }
  // A browser that did not count the start as the user's own gesture keeps the sound suspended:
  // then the start card comes back for a click.
  starting = output;
  const refused = setTimeout(() => {
    if (output.context.state === 'running' || starting !== output) return;
    starting = null;
    output.context.close();
    state = 'ready';
    $('start').hidden = false;
  }, kSoundStartMs);
  output.ready.then(() => {
    clearTimeout(refused);
    if (starting === output) begin(output);
  }, (error) => {
    clearTimeout(refused);
    if (starting !== output) return;
    notice(`The sound could not start (${error.message || error}). ` +
           'The show plays without sound.', 8000);
    begin(new SilentClock());
  });
}

function begin(output) {
  starting = null;
  clock = output;
  clock.setMuted(muted);
  if (soundCheck && clock.record) clock.record();
  core._trefoil_start_sound(clock.rate, clock.leadMs);
  state = 'playing';
  controls.hidden = false;
  wake();
}

function togglePause() {
  if (state === 'playing') {
    clock.pause();
    state = 'paused';
  } else if (state === 'paused') {
    clock.resume();
    state = 'playing';
  } else {
    return;
  }
  const paused = state === 'paused';
  $('paused').hidden = !paused;
  $('pause').setAttribute('aria-pressed', String(paused));
  $('pause').setAttribute('aria-label', paused ? 'Resume' : 'Pause');
  wake();
}

function toggleMute() {
  muted = !muted;
  if (clock) clock.setMuted(muted);
  $('mute').setAttribute('aria-pressed', String(muted));
  $('mute').setAttribute('aria-label', muted ? 'Unmute' : 'Mute');
  notice(muted ? 'Sound off · M turns it on' : 'Sound on', 1500);
}

function ended() {
  state = 'ended';
  $('pause').disabled = true;
  $('again').hidden = false;
  $('again').focus();
  wake();
}

function playAgain() {
  if (state !== 'ended') return;
  $('again').hidden = true;
  $('pause').disabled = false;
  clock.reset();
  run();
  core._trefoil_start_sound(clock.rate, clock.leadMs);
  state = 'playing';
  wake();
}

function toggleFullscreen() {
  if (document.fullscreenElement || document.webkitFullscreenElement) {
    (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    return;
  }
  const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
  if (!request) return;
  Promise.resolve(request.call(stage, { navigationUI: 'hide' })).then(() => {
    // Where the browser allows it, Esc goes to the show in fullscreen (hold Esc to leave).
    if (navigator.keyboard && navigator.keyboard.lock) {
      navigator.keyboard.lock(['Escape']).catch(() => {});
    }
  }, () => {});
}

for (const change of ['fullscreenchange', 'webkitfullscreenchange']) {
  document.addEventListener(change, () => {
    const on = Boolean(document.fullscreenElement || document.webkitFullscreenElement);
    $('fullscreen').setAttribute('aria-pressed', String(on));
  });
}

// ---- Drawing -------------------------------------------------------------------------------

// Every display refresh puts up the newest frame whose sound is heard by the time the picture
// is seen, one refresh after it is drawn.
function refresh(now) {
  requestAnimationFrame(refresh);
  if (lastRefresh > 0) {
    const interval = now - lastRefresh;
    if (interval > 2 && interval < 50) refreshMs += (interval - refreshMs) / 16;
  }
  lastRefresh = now;
  const heard = bridge.heard();
  const running = state === 'playing';
  if (core._trefoil_present(heard + (running ? refreshMs * 1e6 : 0))) screen.draw();
  if (running && endTime !== null && heard >= endTime) ended();
}

// ---- Keys and the pointer ------------------------------------------------------------------

const kModifiers = new Set(['ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight', 'AltLeft',
                            'AltRight', 'MetaLeft', 'MetaRight']);

function take(event, action) {
  keysTaken.add(event.code);
  event.preventDefault();
  if (!event.repeat) action();
}

window.addEventListener('keydown', (event) => {
  if (state === 'failed' || state === 'loading') return;
  const plain = !event.ctrlKey && !event.metaKey && !event.altKey;
  const enter = event.code === 'Enter' || event.code === 'NumpadEnter';
  // Tab moves between the controls, and Enter or Space presses the one that has the focus.
  if (event.code === 'Tab') return;
  if (plain && (enter || event.code === 'Space') && event.target instanceof HTMLButtonElement) return;
  if (event.code === 'F11' || (event.altKey && enter)) return take(event, toggleFullscreen);
  if (state === 'ready') {
    // Not Esc: browsers do not count it as a gesture that may start sound.
    if (plain && event.code !== 'Escape' && !kModifiers.has(event.code) && !/^F\d/.test(event.code)) {
      take(event, start);
    }
    return;
  }
  if (plain && event.code === 'Space') return take(event, state === 'ended' ? playAgain : togglePause);
  if (plain && event.code === 'KeyM') return take(event, toggleMute);
  if (state === 'ended' && plain && enter) return take(event, playAgain);
  const usage = usageOfCode(event.code);
  if (usage === 0 || event.repeat || (state !== 'playing' && state !== 'paused')) return;
  // Browser shortcuts (with Ctrl, Alt or Meta, and the function keys) keep working.
  if (plain && !/^F\d/.test(event.code)) event.preventDefault();
  keysDown.add(event.code);
  sendKey(event.code, true);
});

function sendKey(code, down) {
  core._trefoil_key(usageOfCode(code), down ? 1 : 0);
  keysSent.push({ code, down, time: core.HEAPF64[(core._trefoil_stats() >> 3) + 6] });
  if (keysSent.length > 100) keysSent.shift();
}

window.addEventListener('keyup', (event) => {
  if (keysTaken.delete(event.code)) return;
  if (keysDown.delete(event.code)) sendKey(event.code, false);
});

// Keys held when the page loses the focus would never see their release.
window.addEventListener('blur', () => {
  for (const code of keysDown) sendKey(code, false);
  keysDown.clear();
  keysTaken.clear();
});

// The controls show while the pointer moves and whenever the show is not playing.
function wake() {
  controls.classList.remove('idle');
  stage.classList.remove('idle');
  clearTimeout(idleTimer);
  idleTimer = setTimeout(() => {
    if (state !== 'playing') return;
    controls.classList.add('idle');
    stage.classList.add('idle');
  }, kIdleMs);
}

stage.addEventListener('pointermove', wake);
$('start').addEventListener('click', start);
// A control clicked with the pointer gives the focus back, so that Space pauses again.
const control = (id, action) => $(id).addEventListener('click', (event) => {
  if (event.detail > 0) event.currentTarget.blur();
  action();
});
control('pause', togglePause);
control('mute', toggleMute);
control('fullscreen', toggleFullscreen);
control('again', playAgain);
$('screen').addEventListener('dblclick', toggleFullscreen);
controls.hidden = true;

// ---- For the page's tests ------------------------------------------------------------------

function base64(arrays) {
  let binary = '';
  for (const array of arrays) {
    const bytes = new Uint8Array(array.buffer, array.byteOffset, array.byteLength);
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
  }
  return btoa(binary);
}

window.trefoil = {
  status() {
    const stats = core ? Array.from(core.HEAPF64.subarray(core._trefoil_stats() >> 3).slice(0, 7)) : [];
    return {
      state, endTime, events, muted, keysSent,
      heard: bridge.heard(),
      stalls: clock ? clock.stalls : 0,
      refreshMs,
      presented: stats[0], skipped: stats[1], offsetMeanMs: stats[2], offsetMaxMs: stats[3],
      late: stats[4], frame: stats[5], machineTime: stats[6],
    };
  },
  // The picture up (the frame at its own size) as RGBA, and the frame it is.
  picture() {
    const { width, height } = screen.source;
    const pixels = screen.source.getContext('2d').getImageData(0, 0, width, height).data;
    return { width, height, frame: this.status().frame, rgba: base64([pixels]) };
  },
  // With ?sound-check: the card's sound before resampling and what the worklet played.
  async soundCheck() {
    const played = clock && clock.report ? await clock.report() : [];
    return {
      rate: clock ? clock.rate : 0,
      card: cardSound.map((run) => ({ rate: run.rate, start: run.start, samples: base64(run.blocks) })),
      played: base64(played),
    };
  },
};

load();
