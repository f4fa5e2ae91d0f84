#!/usr/bin/env node
// The page in headless Chromium, checked against the capture tool's files of the same run:
//
//   node tests/web/page_test.mjs WEB-FOLDER CAPTURE-PROGRAM NPM-FOLDER SCRATCH-FOLDER
//
// WEB-FOLDER is the built page, CAPTURE-PROGRAM trefoil-capture, NPM-FOLDER the folder whose
// node_modules holds puppeteer-core; the browser's profile and the capture's files go in
// SCRATCH-FOLDER (emptied first). Chromium is the one on PATH (or TREFOIL_CHROMIUM). The page is
// served under a path of its own, as static hosts do, and must ask for nothing outside it.
//
// The run: the start screen with the first frame behind it; a click starts the show; the
// prologue's text; 20 s in, Space pauses it (two screenshots a second apart are the same, and
// the same as the capture's frame, pixel for pixel); Space resumes; ESC ends the show and the
// closing page stays with "play again", which plays it again. The page's sound runs at the
// card's rate: the sound the page handed to Web Audio is the capture's WAV, sample for sample,
// and so is what the worklet played. No console error, no request outside the folder. A browser
// that refuses the card's rate gets the device's, and the worklet plays the card's sound
// resampled. Then the messages for a missing .wasm and a browser without WebAssembly or its
// SIMD; a browser without Web Audio plays silent and says so, and there fullscreen goes on and
// off by F11, the button, a double-click and Alt+Enter.
// Prints one line when all is well; exit status 1 with the failures otherwise.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { serve } from '../../frontends/web/serve.mjs';
import { launchBrowser, sleep, status, waitFor } from './browser.mjs';
import { decodePng } from './png.mjs';

const [folder, captureProgram, npmFolder, scratch] = process.argv.slice(2);
if (!scratch) {
  console.error('usage: page_test.mjs WEB-FOLDER CAPTURE-PROGRAM NPM-FOLDER SCRATCH-FOLDER');
  process.exit(2);
}
const kBase = '/shows/trefoil/';
const kWidth = 1600, kHeight = 1200;  // an exact 4:3 multiple: graphics pixels are 5×6 blocks
const kCardRate = 30870;  // the card's rate at the program's 20 voices, the page's sound's rate
const failures = [];

function check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

// ---- Pictures -------------------------------------------------------------------------------

async function screenshot(page) {
  return decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
}

// The rectangles of the page's own elements over the picture (the pause badge, the controls).
function overlays(page) {
  return page.evaluate(() => ['paused', 'controls', 'notice'].map((id) => document.getElementById(id))
    .filter((element) => !element.hidden && getComputedStyle(element).opacity !== '0')
    .map((element) => element.getBoundingClientRect().toJSON()));
}

function covered(rects, x, y) {
  return rects.some((r) => x >= Math.floor(r.left) && x < Math.ceil(r.right) &&
                           y >= Math.floor(r.top) && y < Math.ceil(r.bottom));
}

function samePixels(a, b) {
  return a.width === b.width && a.height === b.height && Buffer.compare(a.rgba, b.rgba) === 0;
}

// Text on black, as the text pages are: mostly black, some light grey.
function looksLikeText(image) {
  let dark = 0, light = 0, grey = 0;
  for (let i = 0; i < image.rgba.length; i += 4) {
    const [r, g, b] = image.rgba.subarray(i, i + 3);
    const top = Math.max(r, g, b);
    if (top < 40) ++dark;
    if (top > 120) {
      ++light;
      if (Math.abs(r - g) < 24 && Math.abs(g - b) < 24) ++grey;
    }
  }
  const pixels = image.rgba.length / 4;
  return dark > 0.8 * pixels && light > 0.005 * pixels && grey > 0.9 * light;
}

function colours(image) {
  const seen = new Set();
  for (let i = 0; i < image.rgba.length; i += 4) {
    seen.add((image.rgba[i] << 16) | (image.rgba[i + 1] << 8) | image.rgba[i + 2]);
  }
  return seen.size;
}

// How many pixels of the screenshot differ from the 320×200 frame shown as 5×6 blocks, outside
// the page's own elements.
function graphicsMismatches(shot, frame, rects) {
  let mismatches = 0;
  for (let y = 0; y < kHeight; ++y) {
    for (let x = 0; x < kWidth; ++x) {
      if (covered(rects, x, y)) continue;
      const s = 4 * (y * kWidth + x);
      const f = 4 * (Math.floor(y / 6) * 320 + Math.floor(x / 5));
      if (shot.rgba[s] !== frame.rgba[f] || shot.rgba[s + 1] !== frame.rgba[f + 1] ||
          shot.rgba[s + 2] !== frame.rgba[f + 2]) {
        ++mismatches;
      }
    }
  }
  return mismatches;
}

async function picture(page) {
  const { width, height, frame, rgba } = await page.evaluate(() => window.trefoil.picture());
  return { width, height, frame, rgba: Buffer.from(rgba, 'base64') };
}

// ---- The sound ------------------------------------------------------------------------------

function readWav(file) {
  const bytes = fs.readFileSync(file);
  let offset = 12, rate = 0;
  for (;;) {
    const kind = bytes.toString('latin1', offset, offset + 4);
    const size = bytes.readUInt32LE(offset + 4);
    if (kind === 'fmt ') rate = bytes.readUInt32LE(offset + 12);
    if (kind === 'data') {
      const data = bytes.subarray(offset + 8, offset + 8 + size);
      return { rate, samples: new Int16Array(data.buffer, data.byteOffset, data.length / 2) };
    }
    offset += 8 + size;
  }
}

const int16 = (base64) => {
  const bytes = Buffer.from(base64, 'base64');
  return new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2);
};

// The card's runs (each at one rate, from its start) against the WAV, which holds the run at its
// rate from the first sound on, after silence: they must agree sample for sample.
function compareWithWav(runs, wav) {
  const run = runs.find((r) => r.rate === wav.rate);
  if (!check(run, `the page saw no sound at the WAV's rate ${wav.rate}`)) return;
  const before = runs.slice(0, runs.indexOf(run));
  check(before.every((r) => r.samples.every((v) => v === 0)), 'the sound before the voices are set is silence');
  const firstSound = (samples) => samples.findIndex((v) => v !== 0) >> 1;
  const shift = firstSound(wav.samples) - firstSound(run.samples);
  check(Math.abs(shift - Math.round(run.start / 1e9 * run.rate)) <= 1,
        `the WAV's sound begins ${shift} frames in, its run at ${run.start} ns`);
  const frames = Math.min(run.samples.length / 2, wav.samples.length / 2 - shift);
  check(frames > 10 * run.rate, `the page and the WAV overlap for only ${frames} frames`);
  let differ = 0;
  for (let i = 0; i < 2 * frames; ++i) if (run.samples[i] !== wav.samples[2 * shift + i]) ++differ;
  check(differ === 0, `${differ} samples of the page's card sound differ from the WAV`);
}

// The stream the worklet played against the card's runs: a run at the stream's own rate
// unchanged, sample for sample, from the first stream frame at or after its start; a run at
// another rate resampled independently here (the same four-point Catmull-Rom from its start
// time), equal within a unit of rounding. Returns the frames that were the card's unchanged.
function compareWithCard(runs, played, rate) {
  const cubic = (x0, x1, x2, x3, f) =>
    x1 + 0.5 * f * (x2 - x0 + f * (2 * x0 - 5 * x1 + 4 * x2 - x3 + f * (3 * (x1 - x2) + x3 - x0)));
  const firstFrame = (seconds) => {
    let n = Math.ceil(seconds * rate);
    while (n > 0 && (n - 1) / rate >= seconds) --n;
    while (n / rate < seconds) ++n;
    return n;
  };
  let differ = 0, largest = 0, unchanged = 0, r = -1;
  for (let n = 0; n < played.length / 2; ++n) {
    while (r + 1 < runs.length && n / rate >= runs[r + 1].start / 1e9) ++r;
    const run = r >= 0 ? runs[r] : null;
    const same = run !== null && run.rate === rate;
    if (same) ++unchanged;
    for (let c = 0; c < 2; ++c) {
      let expected = 0;
      if (run) {
        const count = run.samples.length / 2;
        // Past the run's end the card was silent (its last block, then the end's silence).
        const at = (k) => (k < 0 ? run.samples[c] : k >= count ? 0 : run.samples[2 * k + c]);
        if (same) {
          expected = at(n - firstFrame(run.start / 1e9));
        } else {
          const p = n * (run.rate / rate) - (run.start / 1e9) * run.rate;
          const i = Math.floor(p);
          const value = cubic(at(i - 1), at(i), at(i + 1), at(i + 2), Math.fround(p - i));
          expected = Math.max(-32768, Math.min(32767, Math.round(value)));
        }
      }
      const error = Math.abs(played[2 * n + c] - expected);
      if (error > (same ? 0 : 1)) ++differ;
      largest = Math.max(largest, error);
    }
  }
  check(differ === 0, `${differ} played samples differ from the card's sound ` +
                      `(largest difference ${largest})`);
  return unchanged;
}

// ---- The runs -------------------------------------------------------------------------------

// Loads the page with its console and requests watched.
async function open(browser, url, setUp) {
  const page = await browser.newPage();
  const watch = { errors: [], stray: [] };
  page.on('console', (message) => { if (message.type() === 'error') watch.errors.push(message.text()); });
  page.on('pageerror', (error) => watch.errors.push(error.message));
  page.on('request', (request) => {
    if (!request.url().startsWith(url.split('?')[0])) watch.stray.push(request.url());
  });
  page.on('response', (response) => {
    if (response.status() !== 200) watch.stray.push(`${response.url()}: ${response.status()}`);
  });
  if (setUp) await page.evaluateOnNewDocument(setUp);
  await page.goto(url);
  return { page, watch };
}

async function mainRun(browser, origin) {
  const { page, watch } = await open(browser, `${origin}${kBase}?sound-check`);
  check(await page.title() === 'trefoil', 'the page is titled "trefoil"');
  await waitFor(page, () => window.trefoil.status().state === 'ready', 'the start screen');
  const start = await page.$eval('#start', (element) => !element.hidden && element.innerText);
  check(/click or press a key to start/i.test(start || ''), 'the start screen asks for a click or a key');
  check((await status(page)).frame === 0, 'the first frame is up behind the start screen');

  await page.mouse.click(kWidth / 2, kHeight / 2);
  await waitFor(page, () => window.trefoil.status().heard > 3e9, 'three seconds of the show');
  check(looksLikeText(await screenshot(page)), 'the prologue screenshot shows text on black');
  const prologue = await picture(page);

  await waitFor(page, () => window.trefoil.status().heard > 20e9, '20 s of the show', 40000);
  await page.keyboard.press('Space');
  await waitFor(page, () => window.trefoil.status().state === 'paused', 'the pause');
  await sleep(300);
  const paused = await status(page);
  const first = await screenshot(page);
  await sleep(1000);
  const second = await screenshot(page);
  const rects = await overlays(page);
  check(samePixels(first, second), 'paused: two screenshots a second apart are the same');
  check((await status(page)).heard === paused.heard, 'paused: the heard time stands still');
  check(colours(first) >= 16, `20 s in, the screenshot shows graphics (${colours(first)} colours)`);

  await page.keyboard.press('Space');
  await sleep(1000);
  const resumed = await status(page);
  check(resumed.state === 'playing' && resumed.heard - paused.heard > 0.7e9,
        'Space resumes the show');
  check(!samePixels(first, await screenshot(page)), 'the picture moves again after the pause');

  await page.keyboard.press('Escape');
  const esc = (await status(page)).keysSent.find((key) => key.code === 'Escape' && key.down);
  await waitFor(page, () => window.trefoil.status().state === 'ended', 'the end after ESC', 20000);
  const ended = await status(page);
  check(ended.events.some((event) => event.name === 'shutdown'), 'ESC ends the show');
  check(looksLikeText(await screenshot(page)), 'the closing page stays on screen');
  check(await page.$eval('#again', (element) => !element.hidden && element.offsetWidth > 0),
        'a "play again" control shows after the closing page');
  // Each picture goes up within a frame of its sound; a rare one later when the page's thread
  // was held up (a screenshot) is allowed.
  check(ended.offsetMeanMs < 10 && ended.late <= Math.max(2, ended.presented / 100),
        `pictures up ${ended.offsetMeanMs.toFixed(1)} ms after their sound on average, ` +
        `${ended.late} of ${ended.presented} later than a frame`);
  const closing = await picture(page);
  const sound = await page.evaluate(() => window.trefoil.soundCheck());

  await page.click('#again');
  await waitFor(page, () => window.trefoil.status().state === 'playing', 'the show again');
  await sleep(1500);
  const again = await status(page);
  check(again.heard > 0.5e9 && again.heard < 3e9 && again.machineTime < 4e9 && again.frame < 300,
        'play again starts the show from the beginning');
  await page.close();
  check(watch.errors.length === 0, `console errors: ${watch.errors.join(' | ')}`);
  check(watch.stray.length === 0, `requests outside the folder or failing: ${watch.stray.join(' ')}`);
  return { prologue, paused, first, rects, closing, ended, esc, sound };
}

// The capture tool's files of the same run (ESC at the same emulated time).
function captureRun(run) {
  const escAt = (run.esc.time / 1e9).toFixed(9);
  const files = { wav: path.join(scratch, 'run.wav'), events: path.join(scratch, 'events.jsonl') };
  for (const [name, index] of [['prologue', run.prologue.frame], ['paused', run.paused.frame],
                               ['closing', run.closing.frame]]) {
    const dir = path.join(scratch, name);
    const extra = name === 'prologue' ? ['--wav', files.wav, '--events', files.events] : [];
    execFileSync(captureProgram, ['--esc-at', escAt, '--frames', dir, '--frame-range',
                                  `${index}:${index}`, ...extra]);
    files[name] = decodePng(fs.readFileSync(path.join(dir, `frame-${String(index).padStart(6, '0')}.png`)));
  }
  return files;
}

function compareWithCapture(run, files) {
  check(samePixels(run.prologue, files.prologue), `the prologue's frame ${run.prologue.frame} is the capture's`);
  const mismatches = graphicsMismatches(run.first, files.paused, run.rects);
  check(mismatches === 0, `the paused screenshot differs from the capture's frame ` +
                          `${run.paused.frame} in ${mismatches} pixels`);
  check(samePixels(run.closing, files.closing), `the closing page's frame ${run.closing.frame} is the capture's`);
  const exit = fs.readFileSync(files.events, 'utf8').split('\n').filter(Boolean).map(JSON.parse)
    .find((event) => event.event === 'exit');
  check(exit && Math.abs(exit.t - run.ended.endTime / 1e9) < 1e-6,
        `the page's run ends when the capture's does (${exit && exit.t} s, ${run.ended.endTime} ns)`);

  const runs = run.sound.card.map((r) => ({ rate: r.rate, start: r.start, samples: int16(r.samples) }));
  compareWithWav(runs, readWav(files.wav));
  const played = int16(run.sound.played);
  check(played.length / 2 === Math.ceil(run.ended.endTime / 1e9 * run.sound.rate),
        `the worklet played ${played.length / 2} frames, the whole run at ${run.sound.rate} Hz`);
  check(run.sound.rate === kCardRate, `the page's sound runs at ${run.sound.rate} Hz, not the card's rate`);
  const unchanged = compareWithCard(runs, played, run.sound.rate);
  check(unchanged > 10 * kCardRate, `only ${unchanged} played frames were the card's own`);
}

// A browser that refuses an audio context at the card's rate: the page takes the device's rate,
// and what the worklet plays is the card's sound resampled, past the card's change of rate after
// the prologue.
async function deviceRateRun(browser, origin) {
  const { page, watch } = await open(browser, `${origin}${kBase}?sound-check`, () => {
    const Context = window.AudioContext;
    window.AudioContext = class extends Context {
      constructor(options = {}) {
        if (options.sampleRate !== undefined) throw new DOMException('no', 'NotSupportedError');
        super(options);
      }
    };
  });
  await waitFor(page, () => window.trefoil.status().state === 'ready', 'the start screen');
  await page.keyboard.press('Enter');
  await waitFor(page, () => window.trefoil.status().heard > 9.5e9, '9.5 s of the show', 30000);
  const sound = await page.evaluate(() => window.trefoil.soundCheck());
  await page.close();
  check(sound.rate > 0 && sound.rate !== kCardRate,
        `refused the card's rate, the page's sound runs at the device's (${sound.rate} Hz)`);
  const runs = sound.card.map((r) => ({ rate: r.rate, start: r.start, samples: int16(r.samples) }));
  check(runs.some((r) => r.rate === kCardRate && r.samples.some((v) => v !== 0)),
        "the card's sound at its rate had begun");
  const played = int16(sound.played);  // none from a page that went silent
  check(played.length / 2 > 9 * sound.rate, `the worklet played only ${played.length / 2} frames`);
  compareWithCard(runs, played, sound.rate);
  check(watch.errors.length === 0, `console errors at the device's rate: ${watch.errors.join(' | ')}`);
}

async function messageRuns(browser, origin, brokenOrigin) {
  const message = async (url, setUp) => {
    const { page } = await open(browser, url, setUp);
    await waitFor(page, () => !document.getElementById('message').hidden, `the message at ${url}`, 10000);
    const text = await page.$eval('#message', (element) => element.innerText);
    await page.close();
    return text;
  };
  check(/trefoil-core\.wasm/.test(await message(`${brokenOrigin}/broken/`)),
        'a missing .wasm is named on the page');
  check(/WebAssembly/.test(await message(`${origin}${kBase}`, () => { delete globalThis.WebAssembly; })),
        'a browser without WebAssembly gets a message');
  check(/SIMD/.test(await message(`${origin}${kBase}`, () => { WebAssembly.validate = () => false; })),
        'a browser whose WebAssembly has no SIMD gets a message');

  const { page, watch } = await open(browser, `${origin}${kBase}`,
                                     () => { delete window.AudioContext; delete window.AudioWorkletNode; });
  await waitFor(page, () => window.trefoil.status().state === 'ready', 'the start screen');
  await page.keyboard.press('Enter');
  await waitFor(page, () => window.trefoil.status().heard > 1e9, 'a silent second');
  const notice = await page.$eval('#notice', (element) => !element.hidden && element.innerText);
  check(/Web Audio/.test(notice || '') && /without sound/.test(notice),
        'a browser without Web Audio plays silent and says so');
  // Fullscreen on and off by F11, the button, a double-click and Alt+Enter.
  const fullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
  const toggles = [['F11', () => page.keyboard.press('F11')],
                   ['the button', () => page.click('#fullscreen')],
                   ['a double-click', () => page.mouse.click(kWidth / 2, kHeight / 2, { clickCount: 2 })],
                   ['Alt+Enter', async () => {
                     await page.keyboard.down('Alt');
                     await page.keyboard.press('Enter');
                     await page.keyboard.up('Alt');
                   }]];
  for (const [index, [how, toggle]] of toggles.entries()) {
    await toggle();
    await sleep(300);
    check(await fullscreen() === (index % 2 === 0), `${how} turns fullscreen ${index % 2 === 0 ? 'on' : 'off'}`);
  }
  check(watch.errors.length === 0, `console errors without Web Audio: ${watch.errors.join(' | ')}`);
  await page.close();
}

async function main() {
  fs.rmSync(scratch, { recursive: true, force: true });
  fs.mkdirSync(scratch, { recursive: true });
  // A copy of the folder without its .wasm, beside the page, for the message.
  const broken = path.join(scratch, 'broken');
  fs.cpSync(folder, broken, { recursive: true });
  fs.rmSync(path.join(broken, 'trefoil-core.wasm'));
  const servers = [await serve(folder, { port: 0, base: kBase })];
  const origin = `http://localhost:${servers[0].address().port}`;
  servers.push(await serve(broken, { port: 0, base: '/broken/' }));
  const brokenOrigin = `http://localhost:${servers[1].address().port}`;

  const browser = await launchBrowser(npmFolder, path.join(scratch, 'profile'),
                                      { width: kWidth, height: kHeight });
  try {
    const run = await mainRun(browser, origin);
    compareWithCapture(run, captureRun(run));
    await deviceRateRun(browser, origin);
    await messageRuns(browser, origin, brokenOrigin);
  } finally {
    await browser.close();
    for (const server of servers) server.close();
  }
}

const started = Date.now();
main().then(() => {
  if (failures.length > 0) {
    console.error(`web page: ${failures.length} failure(s):\n  ${failures.join('\n  ')}`);
    process.exit(1);
  }
  console.log(`web page: all checks passed in headless Chromium (${Math.round((Date.now() - started) / 1000)} s)`);
}, (error) => {
  console.error(`web page: ${error.stack || error}\n  ${failures.join('\n  ')}`);
  process.exit(1);
});
