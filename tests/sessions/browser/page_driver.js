// Serves the web page from its folder on a local port and opens it in
// Debian's chromium, headless, through puppeteer-core.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const Types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.json': 'application/json' };

// A static server on 127.0.0.1 (a free port); resolves to { server, url, bytes }
// where bytes() gives the bytes sent so far.
function serve(folder) {
  let sent = 0;
  const server = http.createServer(function (request, response) {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    const body = fs.readFileSync(file);
    sent += body.length;
    response.writeHead(200, { 'Content-Type': Types[path.extname(file)] || 'application/octet-stream' });
    response.end(body);
  });
  return new Promise(function (resolve) {
    server.listen(0, '127.0.0.1', function () {
      resolve({ server: server, url: 'http://127.0.0.1:' + server.address().port + '/',
                bytes: function () { return sent; } });
    });
  });
}

// Chromium with a fresh profile that is removed again by close().
async function launch(extraArgs) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'release-browser-'));
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--user-data-dir=' + profile].concat(extraArgs || []);
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true, args: args, userDataDir: profile, protocolTimeout: 120000,
  });
  const close = async function () {
    await browser.close().catch(function () {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  // For an exit that cannot wait (a signal, a timeout): no browser, no profile left.
  const kill = function () {
    const child = browser.process();
    if (child && child.exitCode === null) child.kill('SIGKILL');
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 3 });
  };
  return { browser: browser, close: close, kill: kill };
}

module.exports = { serve: serve, launch: launch };
