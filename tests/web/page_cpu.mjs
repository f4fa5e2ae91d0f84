#!/usr/bin/env node
// The page's CPU use in headless Chromium while the show plays (a measurement, not a test):
//
//   node tests/web/page_cpu.mjs WEB-FOLDER NPM-FOLDER SCRATCH-FOLDER [SECONDS] [WIDTHxHEIGHT]
//
// Starts the show with a click, lets it play SECONDS (default: to the end of the closing page)
// in a page of WIDTHxHEIGHT (default 1600x1200), and reads the CPU time of every Chromium
// process from /proc over that span: the whole browser and each kind of process, as a share of
// one core, with the page's own account of its pictures and sound.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { serve } from '../../frontends/web/serve.mjs';
import { launchBrowser, sleep, status, waitFor } from './browser.mjs';

const [folder, npmFolder, scratch, secondsText, sizeText = '1600x1200'] = process.argv.slice(2);
if (!scratch) {
  console.error('usage: page_cpu.mjs WEB-FOLDER NPM-FOLDER SCRATCH-FOLDER [SECONDS] [WIDTHxHEIGHT]');
  process.exit(2);
}
const [width, height] = sizeText.split('x').map(Number);
const ticks = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

// CPU seconds of `root` and all its descendants, by the kind of Chromium process.
function cpuByKind(root) {
  const processes = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmdline = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8');
      const type = /--type=([\w-]+)/.exec(cmdline);
      const sub = /--utility-sub-type=([\w.]+)/.exec(cmdline);
      processes.set(Number(name), {
        parent: Number(fields[1]),
        seconds: (Number(fields[11]) + Number(fields[12])) / ticks,
        kind: type ? (sub ? `${type[1]} ${sub[1]}` : type[1]) : 'browser',
      });
    } catch {
      // gone meanwhile
    }
  }
  const byKind = {};
  const add = (pid) => {
    const process = processes.get(pid);
    byKind[process.kind] = (byKind[process.kind] || 0) + process.seconds;
    for (const [child, { parent }] of processes) if (parent === pid) add(child);
  };
  add(root);
  return byKind;
}

async function main() {
  fs.mkdirSync(scratch, { recursive: true });
  const server = await serve(folder, { port: 0 });
  const browser = await launchBrowser(npmFolder, path.join(scratch, 'profile'), { width, height });
  try {
    const page = await browser.newPage();
    await page.goto(`http://localhost:${server.address().port}/`);
    await waitFor(page, () => window.trefoil.status().state === 'ready', 'the start screen');
    await page.mouse.click(width / 2, height / 2);
    await waitFor(page, () => window.trefoil.status().heard > 1e9, 'the first second');
    const pid = browser.process().pid;
    const before = cpuByKind(pid);
    const wallBefore = performance.now();
    const heardBefore = (await status(page)).heard;
    if (secondsText) {
      await sleep(Number(secondsText) * 1000);
    } else {
      await waitFor(page, () => window.trefoil.status().state === 'ended', 'the end', 200000);
    }
    const after = cpuByKind(pid);
    const wall = (performance.now() - wallBefore) / 1000;
    const end = await status(page);
    const share = (kind) => (100 * ((after[kind] || 0) - (before[kind] || 0)) / wall).toFixed(1);
    const kinds = Object.keys(after).sort();
    const total = kinds.reduce((sum, kind) => sum + (after[kind] - (before[kind] || 0)), 0);
    console.log(`page ${width}x${height}: ${wall.toFixed(1)} s of wall time, ` +
                `${((end.heard - heardBefore) / 1e9).toFixed(1)} s of the show heard`);
    console.log(`CPU, % of one core: all of Chromium ${(100 * total / wall).toFixed(1)}; ` +
                kinds.map((kind) => `${kind} ${share(kind)}`).join(', '));
    console.log(`pictures: ${end.presented} up, ${end.skipped} not drawn (display slower than ` +
                `70 Hz), up ${end.offsetMeanMs.toFixed(1)} ms after their sound on average, ` +
                `${end.offsetMaxMs.toFixed(1)} ms at most, ${end.late} later than a frame; ` +
                `sound ran dry ${end.stalls} time(s)`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(`page_cpu: ${error.stack || error}`);
  process.exit(1);
});
