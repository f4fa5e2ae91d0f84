#!/usr/bin/env node
// Serves a folder of static files over HTTP on this computer only (127.0.0.1), for the page:
//
//   node frontends/web/serve.mjs [FOLDER] [--port N]      (FOLDER: out/web, N: 8000)
//
// Only files inside the folder are served, each with its MIME type (.wasm as
// application/wasm, which browsers need to compile it as it downloads); no other headers are
// needed, as the page uses nothing that asks for cross-origin isolation. Any static web server
// does as well.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
};

// The file a request path names inside `root`, or null when it names none there.
function fileFor(root, base, urlPath) {
  let relative;
  try {
    relative = decodeURIComponent(urlPath.split('?')[0]);
  } catch {
    return null;
  }
  if (!relative.startsWith(base)) return null;
  relative = relative.slice(base.length);
  if (relative === '' || relative.endsWith('/')) relative += 'index.html';
  const file = path.resolve(root, '.' + path.posix.normalize('/' + relative));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  try {
    const real = fs.realpathSync(file);
    if (!real.startsWith(fs.realpathSync(root) + path.sep) || !fs.statSync(real).isFile()) return null;
    return real;
  } catch {
    return null;
  }
}

// Starts serving `folder` under the URL path `base` ('/' or '/a/b/'); resolves to the server
// once it listens. Port 0 takes any free port.
export function serve(folder, { port = 8000, host = '127.0.0.1', base = '/' } = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const file = request.method === 'GET' || request.method === 'HEAD'
      ? fileFor(root, base, request.url) : null;
    if (file === null) {
      response.writeHead(request.method === 'GET' || request.method === 'HEAD' ? 404 : 405,
                         { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end('Not found\n');
      return;
    }
    const type = kTypes[path.extname(file).toLowerCase()] || 'application/octet-stream';
    response.writeHead(200, {
      'Content-Type': type,
      'Content-Length': fs.statSync(file).size,
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
    });
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

// A bad command line: one line saying what is wrong, the usage, status 2.
function usage(message) {
  console.error(`trefoil: ${message}\nusage: ./run web [--port N]`);
  process.exit(2);
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  let folder = 'out/web';
  let port = 8000;
  const args = process.argv.slice(2);
  for (let i = 0; i < args.length; ++i) {
    const [name, joined] = args[i].startsWith('--port=') ? ['--port', args[i].slice(7)] : [args[i]];
    if (name === '--port') {
      const value = joined ?? args[++i];
      if (value === undefined) usage('--port needs a value');
      port = /^[0-9]+$/.test(value) ? Number(value) : NaN;
      if (!(port <= 65535)) usage(`--port: expected a number from 0 to 65535, got '${value}'`);
    } else if (name.startsWith('-')) {
      usage(`unknown option '${name}'`);
    } else {
      folder = name;
    }
  }
  if (!fs.existsSync(path.join(folder, 'index.html'))) usage(`no index.html in ${folder}: build the page first (./run web does)`);
  serve(folder, { port }).then((server) => {
    const { port: bound } = server.address();
    console.log(`trefoil: serving ${folder} on http://localhost:${bound}/ (Ctrl+C stops)`);
  }, (error) => {
    console.error(error.code === 'EADDRINUSE'
      ? `trefoil: port ${port} is in use; choose another with --port N`
      : `trefoil: ${error.message}`);
    process.exit(1);
  });
}
