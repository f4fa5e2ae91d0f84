// The page's sound and its clock. With Web Audio the machine's stream plays through an
// AudioWorklet (sound_worklet.js) and what the listener hears sets the time: the stream frame
// being heard is stream frame n, emulated time n / rate. Without it, a silent clock follows the
// page's own time.

// How much sound is queued past what is heard: room for the page's thread to be busy (drawing,
// a garbage collection, a change to fullscreen) without the sound running dry.
const kQueuedMs = 120;
// How long after the context's last timestamp its clock may be carried on by the page's own.
const kLongestExtrapolationMs = 50;
// The card's rate once the program has set its 20 voices (617,400 Hz / 20). A context at this
// rate is handed the card's samples unchanged, and the browser's own converter takes them to the
// device; a browser that refuses the rate gets a context at the device's, and the machine's
// resampler converts the sound before it is handed over.
const kCardRate = 30870;

function createContext() {
  try {
    return new AudioContext({ latencyHint: 'interactive', sampleRate: kCardRate });
  } catch {
    return new AudioContext({ latencyHint: 'interactive' });
  }
}

export function webAudioMissing() {
  if (typeof AudioContext !== 'function') return 'This browser has no Web Audio.';
  if (typeof AudioWorkletNode !== 'function') {
    return window.isSecureContext
      ? 'This browser has no AudioWorklet.'
      : 'Web Audio\u2019s AudioWorklet works only on pages served over https:// or from localhost.';
  }
  return null;
}

export class SoundOutput {
  // Call inside the click or key handler that starts the show: browsers start sound only then.
  constructor() {
    this.context = createContext();
    this.gain = this.context.createGain();
    this.gain.connect(this.context.destination);
    this.generation = 0;
    this.segments = [];  // runs of sound: {start, stream, end} in context and stream frames
    this.heardFrames = 0;
    this.stalls = 0;  // times the stream ran dry before its end
    this.onRecorded = null;
    this.ready = this.context.audioWorklet.addModule('sound_worklet.js').then(() => {
      this.node = new AudioWorkletNode(this.context, 'trefoil-sound', {
        numberOfInputs: 0,
        outputChannelCount: [2],
      });
      this.node.port.onmessage = (event) => this.receive(event.data);
      this.node.connect(this.gain);
      return this.context.resume();
    });
  }

  get rate() { return this.context.sampleRate; }
  get leadMs() {
    const latency = (this.context.baseLatency || 0) + (this.context.outputLatency || 0);
    return kQueuedMs + 1000 * latency;
  }

  // The next frames of the stream (a view into the module's memory: copied here).
  push(samples) {
    const copy = samples.slice();
    this.node.port.postMessage({ samples: copy }, [copy.buffer]);
  }

  receive(message) {
    if (message.recorded) {
      if (this.onRecorded) this.onRecorded(message.recorded);
      return;
    }
    if (message.generation !== this.generation) return;  // from the stream before
    if (message.start !== undefined) {
      this.segments.push({ start: message.start, stream: message.stream, end: Infinity });
      if (this.segments.length > 16) this.segments.shift();
    } else if (this.segments.length > 0) {
      this.segments[this.segments.length - 1].end = message.end;
      if (!message.final) this.stalls += 1;
    }
  }

  // The context frame at the speaker now.
  outputFrame() {
    const context = this.context;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (!stamp || !stamp.performanceTime) {
      return (context.currentTime - (context.baseLatency || 0) - (context.outputLatency || 0)) *
          context.sampleRate;
    }
    let seconds = stamp.contextTime;
    if (context.state === 'running') {
      const since = performance.now() - stamp.performanceTime;
      seconds += Math.min(Math.max(since, 0), kLongestExtrapolationMs) / 1000;
    }
    return seconds * context.sampleRate;
  }

  // Emulated nanoseconds of the sound being heard: never going back, 0 before it starts.
  heard() {
    const frame = this.outputFrame();
    for (let i = this.segments.length - 1; i >= 0; --i) {
      const segment = this.segments[i];
      if (segment.start > frame) continue;
      const stream = segment.stream + Math.min(frame, segment.end) - segment.start;
      this.heardFrames = Math.max(this.heardFrames, stream);
      break;
    }
    return Math.floor(this.heardFrames * 1e9 / this.context.sampleRate);
  }

  pause() { return this.context.suspend(); }
  resume() { return this.context.resume(); }
  setMuted(muted) { this.gain.gain.setTargetAtTime(muted ? 0 : 1, this.context.currentTime, 0.01); }

  // The stream has all its frames (the program has ended).
  finish() { this.node.port.postMessage({ finished: true }); }

  // A new stream from emulated time 0 (the show played again).
  reset() {
    this.generation += 1;
    this.segments = [];
    this.heardFrames = 0;
    this.stalls = 0;
    this.node.port.postMessage({ reset: this.generation });
  }

  // The sound check: the worklet keeps what it plays from now on; report() hands it back.
  record() { this.node.port.postMessage({ record: true }); }
  report() {
    return new Promise((resolve) => {
      this.onRecorded = resolve;
      this.node.port.postMessage({ report: true });
    });
  }
}

// The clock of a page without Web Audio: emulated time follows the page's own, silent.
export class SilentClock {
  constructor() {
    this.ready = Promise.resolve();
    this.rate = 48000;
    this.leadMs = 60;
    this.since = performance.now();
    this.before = 0;  // ms run before the last resumption
    this.running = true;
    this.stalls = 0;
  }
  push() {}
  finish() {}
  heard() {
    const ms = this.before + (this.running ? performance.now() - this.since : 0);
    return Math.floor(ms * 1e6);
  }
  pause() {
    if (!this.running) return;
    this.before += performance.now() - this.since;
    this.running = false;
  }
  resume() {
    if (this.running) return;
    this.since = performance.now();
    this.running = true;
  }
  setMuted() {}
  reset() {
    this.before = 0;
    this.since = performance.now();
  }
}
