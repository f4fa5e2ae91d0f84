// The page's sound output, on the audio thread: plays the stream the machine hands over, frame
// after frame at the context's rate, and tells the page at which context frame each run of
// sound began and ended, so the page knows which stream frame is being heard (the master clock
// of the show). When the stream runs dry it plays silence and waits for more.
class TrefoilSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];  // Int16Array chunks of interleaved stereo frames, oldest first
    this.offset = 0;   // frames of chunks[0] already played
    this.played = 0;   // stream frames played since the stream began
    this.playing = false;  // the last quantum was sound to its end
    this.generation = 0;   // which stream: the page starts a new one for each run
    this.finished = false; // the stream has all its frames: running dry is its end
    this.recorded = null;  // the sound check: copies of what was played
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message.samples) {
      this.chunks.push(message.samples);
    } else if (message.finished) {
      this.finished = true;
    } else if (message.reset !== undefined) {
      this.finished = false;
      this.chunks = [];
      this.offset = 0;
      this.played = 0;
      this.playing = false;
      this.generation = message.reset;
    } else if (message.record) {
      this.recorded = [];
    } else if (message.report) {
      this.port.postMessage({ recorded: this.recorded || [] });
    }
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    const quantum = left.length;
    const before = this.played;
    let i = 0;
    while (i < quantum && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const n = Math.min(chunk.length / 2 - this.offset, quantum - i);
      for (let k = 0; k < n; ++k) {
        left[i + k] = chunk[2 * (this.offset + k)] / 32768;
        right[i + k] = chunk[2 * (this.offset + k) + 1] / 32768;
      }
      if (this.recorded) this.recorded.push(chunk.slice(2 * this.offset, 2 * (this.offset + n)));
      i += n;
      this.offset += n;
      this.played += n;
      if (this.offset === chunk.length / 2) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    left.fill(0, i);
    right.fill(0, i);
    // currentFrame: the context frame of this quantum's first output frame.
    if (i > 0 && !this.playing) {
      this.port.postMessage({ generation: this.generation, start: currentFrame, stream: before });
    }
    if (i < quantum && (i > 0 || this.playing)) {
      this.port.postMessage({ generation: this.generation, end: currentFrame + i, stream: this.played,
                              final: this.finished && this.chunks.length === 0 });
    }
    this.playing = i === quantum;
    return true;
  }
}

registerProcessor('trefoil-sound', TrefoilSound);
