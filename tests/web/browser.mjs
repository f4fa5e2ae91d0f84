// Headless Chromium for the page's test and its CPU measurement: the chromium on PATH (or
// TREFOIL_CHROMIUM) driven by npm's puppeteer-core from NPM-FOLDER/node_modules, with a fresh
// profile, no background traffic (this machine's network may be closed), and the sandbox off
// only when running as root (where Chromium will not start with it).
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

function findChromium() {
  if (process.env.TREFOIL_CHROMIUM) return process.env.TREFOIL_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error('no chromium on PATH (set TREFOIL_CHROMIUM to its path)');
}

export function launchBrowser(npmFolder, profile, viewport) {
  const puppeteer = createRequire(path.join(path.resolve(npmFolder), 'index.js'))('puppeteer-core');
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  fs.rmSync(profile, { recursive: true, force: true });
  return puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir: profile,
    defaultViewport: viewport,
    args: ['--headless=new', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--disable-quic', ...(root ? ['--no-sandbox'] : [])],
  });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `condition` in the page until it holds.
export async function waitFor(page, condition, what, timeoutMs = 30000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    if (await page.evaluate(condition)) return;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

export const status = (page) => page.evaluate(() => window.trefoil.status());
