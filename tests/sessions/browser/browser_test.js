// The release's web page in Debian's chromium (headless), as a third
// machine beside DOSBox and the virtual PC on Linux:
//   sessions  the viewer's scripted sessions run in the page and by the
//             Linux headless build; the results folders must be identical
//             (tests/rig/compare.py says where they differ)
//   intro     the intro's scripted run likewise, and its sound against
//             the Linux build's (libxmp): the same loudness over time
//   person    the page whole in small and large windows; the viewer on
//             the wall clock, typed at through the page's keyboard: menu,
//             help, a shown file, Ctrl-C; the canvas against the pixels the
//             menu's text page must give; then the intro from its button
//             with the network off: mode 13h, sound fed to WebAudio once
//             the click allowed it, a key to its end screen; the keys the
//             browser keeps, the buttons reached with the keyboard; the
//             ended programs freed; a program asked for while another is
//             being made comes
//   files     long-named files chosen in the page's file input land in
//             C:\DROPPED and list as their aliases, as on Linux; a folder
//             dropped among files is named and left out
//   loading   a file of the page's that does not arrive is named on it;
//             a file dropped while it loads is listed first
// and in every case the page asks nothing of anyone but its own server
// and reports no error.
// node browser_test.js CASE[,CASE...] --web DIR --headless EXE --tests DIR
//     [--release DIR] [--intro-headless EXE] [--pairs SCRIPT:FOLDER,...]
//     [--scripts FILE,...] [--files DIR]
// (--headless is the viewer's headless build, --intro-headless the intro's)
'use strict';
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { serve, launch } = require('./page_driver.js');
const { envelope, correlation } = require('./loudness.js');

const options = { case: process.argv[2] };
for (let i = 3; i + 1 < process.argv.length; i += 2) options[process.argv[i].slice(2)] = process.argv[i + 1];
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'release-browser-test-'));
const compareScript = path.join(options.tests, 'rig', 'compare.py');

// ------------------------------------------------------------ Helpers
function filesOf(folder, prefix) {
  const out = {};
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) Object.assign(out, filesOf(full, prefix + '/' + entry.name));
    else if (entry.isFile()) out[prefix + '/' + entry.name] = fs.readFileSync(full).toString('base64');
  }
  return out;
}

function runHeadless(script, root, cwd, out, program) {
  fs.mkdirSync(out, { recursive: true });
  const args = ['--script', script, '--out', out, '--root', root];
  if (cwd) args.push('--cwd', path.join(root, cwd));
  childProcess.execFileSync(program || options.headless, args, { stdio: 'inherit' });
}

// The scripted run in the page: `files` (page path -> base64) are put on
// its drive; the results folder comes back as name -> base64.
async function runInPage(page, script, root, cwd, files) {
  files['/script.txt'] = fs.readFileSync(script).toString('base64');
  return page.evaluate(async function (program, root, cwd, files) {
    const decode = function (text) { return Uint8Array.from(atob(text), function (c) { return c.charCodeAt(0); }); };
    const bytes = {};
    for (const name of Object.keys(files)) bytes[name] = decode(files[name]);
    const result = await window.release.run(program,
        ['--root', root, '--cwd', cwd ? root + '/' + cwd : root, '--script', '/script.txt', '--out', '/out'], bytes);
    const out = {};
    for (const name of result.module.FS.readdir('/out')) {
      if (name === '.' || name === '..') continue;
      const data = result.module.FS.readFile('/out/' + name);
      let text = '';
      for (let i = 0; i < data.length; i += 8192) text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
      out[name] = btoa(text);
    }
    return out;
  }, options.program, root, cwd || '', files);
}

function writeResults(folder, results) {
  fs.mkdirSync(folder, { recursive: true });
  for (const name of Object.keys(results)) fs.writeFileSync(path.join(folder, name), Buffer.from(results[name], 'base64'));
}

// Both folders' snapshots, exit and standard output must match; SOUND.RAW
// is left to the caller (the page's intro has its own replayer).
function compareFolders(host, browser, label) {
  const report = childProcess.spawnSync('python3', [compareScript, host, browser, '--names', 'linux', 'browser'],
                                        { encoding: 'utf8' });
  if (report.status !== 0) {
    throw new Error(label + ': the page and the Linux build differ\n' + report.stdout + report.stderr);
  }
}

// Every request the page makes is kept: it may only read its own folder.
async function openPage(browser, url) {
  const page = await browser.newPage();
  page.setDefaultTimeout(120000);
  page.requests = [];
  page.on('request', function (request) { page.requests.push(request.method() + ' ' + request.url()); });
  // Each program the page starts is watched, to see that it goes once ended.
  await page.evaluateOnNewDocument(function () {
    window.programsMade = [];
    for (const name of ['Kolvaview', 'Zelpix']) {
      let factory;
      Object.defineProperty(window, name, { configurable: true, get: function () { return factory; }, set: function (made) {
        factory = function (module) {
          return made(module).then(function (program) { window.programsMade.push(new WeakRef(program)); return program; });
        };
      } });
    }
  });
  page.errors = [];
  page.on('pageerror', function (error) { page.errors.push('page error: ' + error.message); });
  page.on('console', function (message) { if (message.type() === 'error') page.errors.push('page: ' + message.text()); });
  await page.goto(url);
  await page.evaluate(function () { return window.release.ready; });
  return page;
}

// Waits until the page's text screen satisfies `test` (given the cells), at
// most a minute: a loaded machine may be slow, and an early end costs nothing.
async function waitForScreen(page, test, what) {
  const end = Date.now() + 60000;
  let screen = null;
  while (Date.now() < end) {
    screen = await page.evaluate(function () { return window.release.screen(); });
    if (screen && test(screen)) return screen;
    await new Promise(function (resolve) { setTimeout(resolve, 30); });
  }
  throw new Error('the page never showed ' + what + '; last screen:\n' + screenText(screen));
}

function screenText(screen) {
  if (!screen) return '(no program running)';
  const lines = [];
  for (let row = 0; row < screen[2]; ++row) {
    let line = '';
    for (let column = 0; column < screen[1]; ++column) {
      const c = screen[5 + (row * screen[1] + column) * 2];
      line += c >= 0x20 && c < 0x7F ? String.fromCharCode(c) : '.';
    }
    lines.push(line);
  }
  return lines.join('\n');
}

// The cells of a snapshot (SNAP header of 16 bytes, then the text page).
function snapshotCells(file) {
  const data = fs.readFileSync(file);
  return { columns: data[6], rows: data[7], cells: data.subarray(16, 16 + data.readUInt16LE(12)),
           dac: data.subarray(16 + data.readUInt16LE(12), 16 + data.readUInt16LE(12) + 768) };
}

function sameCells(screen, snapshot) {
  if (screen[1] !== snapshot.columns || screen[2] !== snapshot.rows) return false;
  for (let i = 0; i < snapshot.cells.length; ++i) if (screen[5 + i] !== snapshot.cells[i]) return false;
  return true;
}

// ------------------------------------------------------------- Cases
async function sessions(page) {
  for (const pair of options.pairs.split(',')) {
    const [script, fixture] = pair.split(':');
    const scriptFile = path.join(options.tests, 'sessions', 'viewer', 'scripts', script + '.script');
    const root = path.join(options.tests, 'sessions', 'viewer', 'fixtures', fixture);
    runHeadless(scriptFile, root, '', path.join(work, script, 'linux'));
    writeResults(path.join(work, script, 'browser'), await runInPage(page, scriptFile, '/fixture', '', filesOf(root, '/fixture')));
    compareFolders(path.join(work, script, 'linux'), path.join(work, script, 'browser'), script);
  }
}

async function intro(page) {
  const release = options.release;
  for (const script of options.scripts.split(',')) {
    const scriptFile = path.join(options.tests, script);
    const linux = path.join(work, script, 'linux'), browser = path.join(work, script, 'browser');
    runHeadless(scriptFile, release, '', linux, options['intro-headless']);
    writeResults(browser, await runInPage(page, scriptFile, '/c', '', {}));
    const sound = { linux: path.join(linux, 'SOUND.RAW'), browser: path.join(browser, 'SOUND.RAW') };
    const played = fs.existsSync(sound.linux);
    assert.strictEqual(fs.existsSync(sound.browser), played, script + ': sound played on one machine only');
    if (played) {
      // The page plays the module with the intro's own replayer, Linux with
      // libxmp: not the same bytes, but the same length and loudness.
      const a = fs.readFileSync(sound.linux), b = fs.readFileSync(sound.browser);
      assert.strictEqual(a.length, b.length, script + ': sound lengths differ');
      const ea = envelope(a), eb = envelope(b);
      const r = correlation(ea, eb).r;
      console.log(script + ': ' + a.length + ' samples, loudness correlation with libxmp ' + r.toFixed(3));
      if (ea.length >= 10) assert.ok(r > 0.9, script + ': loudness correlation ' + r);
      fs.unlinkSync(sound.linux);
      fs.unlinkSync(sound.browser);
    }
    compareFolders(linux, browser, script);
  }
}

// The 9x16 picture a text page must give with the VGA font: glyph bits in
// the foreground, the rest in the background, column 9 repeating column 8
// for C0h-DFh, colours through the attribute palette and the DAC.
function expectedPixels(snapshot, font) {
  const palette = [0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F];
  const colour = function (index) {
    const e = palette[index] * 3, six = function (v) { return (v << 2) | (v >> 4); };
    return [six(snapshot.dac[e]), six(snapshot.dac[e + 1]), six(snapshot.dac[e + 2])];
  };
  const width = snapshot.columns * 9, height = snapshot.rows * 16;
  const pixels = new Uint8Array(width * height * 3);
  for (let row = 0; row < snapshot.rows; ++row) {
    for (let column = 0; column < snapshot.columns; ++column) {
      const at = (row * snapshot.columns + column) * 2;
      const character = snapshot.cells[at], attribute = snapshot.cells[at + 1];
      const fg = colour(attribute & 15), bg = colour((attribute >> 4) & 7);
      for (let y = 0; y < 16; ++y) {
        const bits = font[character * 16 + y];
        for (let x = 0; x < 9; ++x) {
          const on = x < 8 ? (bits & (0x80 >> x)) !== 0 : character >= 0xC0 && character <= 0xDF && (bits & 1) !== 0;
          const c = on ? fg : bg;
          pixels.set(c, ((row * 16 + y) * width + column * 9 + x) * 3);
        }
      }
    }
  }
  return { width: width, height: height, pixels: pixels };
}

function readFont() {
  const data = zlib.gunzipSync(fs.readFileSync('/usr/share/consolefonts/default8x16.psf.gz'));
  assert.ok(data[0] === 0x36 && data[1] === 0x04 && data[3] === 16, 'the 8x16 console font is PSF1');
  return data.subarray(4, 4 + 256 * 16);
}

// The page whole in windows from small to large, also at twice the pixel
// density: nothing scrolls, and the screen lies inside the window at 4:3.
async function fitsTheWindow(page) {
  const windows = [[1280, 800, 1], [1024, 768, 2], [640, 480, 1], [320, 240, 1]];
  for (const [width, height, deviceScaleFactor] of windows) {
    await page.setViewport({ width: width, height: height, deviceScaleFactor: deviceScaleFactor });
    const fit = await page.evaluate(function () {
      const page = document.documentElement, box = document.getElementById('screen').getBoundingClientRect();
      return { scrolls: page.scrollWidth > innerWidth || page.scrollHeight > innerHeight,
               inside: box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight,
               ratio: box.width / box.height };
    });
    const label = width + 'x' + height + ' at ' + deviceScaleFactor + 'x: ';
    assert.ok(!fit.scrolls && fit.inside, label + 'the page does not fit the window');
    assert.ok(Math.abs(fit.ratio - 4 / 3) < 0.01, label + 'the screen is not 4:3 but ' + fit.ratio);
  }
  await page.setViewport({ width: 800, height: 600 });
}

async function person(page) {
  await fitsTheWindow(page);
  const script = path.join(work, 'keys.script');
  fs.writeFileSync(script, 'snap MENU\nkey F1\nsnap HELP\nkey Esc\nkey Down\nkey Down\nkey Enter\npolls 20000\nsnap SHOWN\nkey Esc\nsnap BACK\nkey Esc\n');
  runHeadless(script, options.release, '', path.join(work, 'linux'));
  const snap = function (name) { return snapshotCells(path.join(work, 'linux', name + '.SNP')); };
  const ended = page.evaluate(function () {
    return new Promise(function (resolve) {
      const started = window.release.session('kolvaview');
      started.then(function (result) { resolve(result.code); });
    });
  });
  await waitForScreen(page, function (s) { return sameCells(s, snap('MENU')); }, 'the menu');

  // The canvas against the menu's expected pixels, taken once the fade-in is over.
  const expected = expectedPixels(snap('MENU'), readFont());
  let mismatch = null;
  for (const end = Date.now() + 60000; Date.now() < end;) {
    const shot = await page.evaluate(function () {
      const canvas = document.getElementById('screen');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let text = '';
      for (let i = 0; i < data.length; i += 4) text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
      return { width: canvas.width, height: canvas.height, rgb: btoa(text) };
    });
    const rgb = Buffer.from(shot.rgb, 'base64');
    mismatch = null;
    if (shot.width !== expected.width || shot.height !== expected.height) {
      mismatch = 'canvas ' + shot.width + 'x' + shot.height + ', expected ' + expected.width + 'x' + expected.height;
    } else {
      for (let i = 0; i < rgb.length; ++i) {
        if (rgb[i] !== expected.pixels[i]) {
          const pixel = Math.floor(i / 3);
          mismatch = 'pixel ' + (pixel % shot.width) + ',' + Math.floor(pixel / shot.width) + ' is ' +
                     Array.from(rgb.subarray(pixel * 3, pixel * 3 + 3)) + ', expected ' +
                     Array.from(expected.pixels.subarray(pixel * 3, pixel * 3 + 3));
          break;
        }
      }
    }
    if (!mismatch) break;
    await new Promise(function (resolve) { setTimeout(resolve, 40); });
  }
  assert.strictEqual(mismatch, null, 'the canvas does not show the menu: ' + mismatch);

  const keys = [['F1', 'HELP'], ['Escape'], ['ArrowDown'], ['ArrowDown'], ['Enter', 'SHOWN'], ['Escape', 'BACK']];
  for (const [key, name] of keys) {
    await page.keyboard.press(key);
    if (name) await waitForScreen(page, function (s) { return sameCells(s, snap(name)); }, name + ' after ' + key);
    else await new Promise(function (resolve) { setTimeout(resolve, 100); });
  }
  // The programs' keys are kept from the browser, the browser's own are not
  // (the menu does nothing with any of these).
  await page.evaluate(function () {
    window.keptFromBrowser = {};
    window.addEventListener('keydown', function (event) {
      if (['Shift', 'Control', 'Meta'].includes(event.key)) return;
      window.keptFromBrowser[(event.metaKey ? 'Meta+' : '') + (event.ctrlKey ? 'Control+' : '') +
                             (event.shiftKey ? 'Shift+' : '') + event.code] = event.defaultPrevented;
    });
  });
  const taken = { 'Backspace': true, 'Space': true, 'F12': false, 'Meta+KeyR': false, 'Control+Shift+KeyI': false };
  for (const combination of Object.keys(taken)) {
    const parts = combination.split('+');
    for (const modifier of parts.slice(0, -1)) await page.keyboard.down(modifier);
    await page.keyboard.press(parts[parts.length - 1]);
    for (const modifier of parts.slice(0, -1).reverse()) await page.keyboard.up(modifier);
  }
  assert.deepStrictEqual(await page.evaluate(function () { return window.keptFromBrowser; }), taken,
                         'keys kept from the browser');

  // Ctrl-C is the break key: the viewer ends with exit code 255.
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  assert.strictEqual(await ended, 255, 'Ctrl-C in the page');

  const endScript = path.join(options.tests, 'sessions', 'intro', 'play_briefly.txt');
  runHeadless(endScript, options.release, '', path.join(work, 'intro'), options['intro-headless']);
  const endScreen = snapshotCells(path.join(work, 'intro', 'END.SNP'));
  await page.evaluate(function () { window.release.recording = []; });
  // Everything was fetched at load: the intro starts with the network gone.
  await page.setOfflineMode(true);
  await page.click('#intro');
  await waitForScreen(page, function (s) { return s[0] === 0x13; }, 'mode 13h');
  const heard = await page.waitForFunction(function () {
    const canvas = document.getElementById('screen');
    let loud = 0;
    for (const chunk of window.release.recording) for (const v of chunk) if (v !== 128) ++loud;
    return canvas.width === 320 && canvas.height === 200 && window.release.audioState() === 'running' &&
           loud > 5000 ? loud : false;
  }, { timeout: 60000, polling: 100 });
  assert.ok(await heard.jsonValue() > 5000);
  await page.keyboard.press('Escape');
  await waitForScreen(page, function (s) { return sameCells(s, endScreen); }, 'the intro\'s end screen');

  // The keyboard alone reaches the page's buttons: with the viewer started
  // again, Shift-Tab from the screen past the file chooser and the viewer's
  // button to the intro's, which Enter presses.
  await page.click('#viewer');
  await page.waitForFunction(function () { return window.release.running() === 'kolvaview'; }, { timeout: 60000 });
  await page.keyboard.down('Shift');
  for (let i = 0; i < 3; ++i) await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.strictEqual(await page.evaluate(function () { return document.activeElement.id; }), 'intro',
                     'Shift-Tab from the screen three times');
  await page.keyboard.press('Enter');
  await waitForScreen(page, function (s) { return s[0] === 0x13; }, 'the intro again after Enter on its button');

  // Of the five programs started, the ended ones are gone (the last one
  // was started as the viewer ended): only the playing intro is left.
  await (await page.target().createCDPSession()).send('HeapProfiler.collectGarbage');
  const alive = await page.evaluate(function () {
    return window.programsMade.filter(function (program) { return program.deref(); }).length + ' of ' + window.programsMade.length;
  });
  assert.strictEqual(alive, '1 of 5', 'programs still alive');

  // With nothing running, the viewer asked for while the intro is still
  // being made: the intro gives way to it.
  await page.keyboard.press('Escape');
  await page.waitForFunction(function () { return window.release.running() === null; }, { timeout: 60000 });
  await page.evaluate(function () {
    document.getElementById('intro').click();
    document.getElementById('viewer').click();
  });
  await page.waitForFunction(function () { return window.release.running() === 'kolvaview'; }, { timeout: 60000 })
    .catch(function () { throw new Error('the viewer asked for as the intro started never came'); });
}

// Drops files (name -> text; null: a folder, which cannot be read) on the
// page's screen.
function dropFiles(page, files) {
  return page.evaluate(function (files) {
    const dropped = new DataTransfer();
    for (const name of Object.keys(files)) {
      const file = new File([files[name] || ''], name);
      if (files[name] === null) {
        file.arrayBuffer = function () { return Promise.reject(new DOMException('not a file', 'NotFoundError')); };
      }
      dropped.items.add(file);
    }
    document.getElementById('screen').dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: dropped }));
  }, files);
}

async function files(page) {
  const names = fs.readdirSync(options.files);
  const root = path.join(work, 'root');
  fs.mkdirSync(path.join(root, 'DROPPED'), { recursive: true });
  for (const name of names) fs.copyFileSync(path.join(options.files, name), path.join(root, 'DROPPED', name));
  const script = path.join(work, 'list.script');
  fs.writeFileSync(script, 'snap LIST\nkey Enter\npolls 5000\nsnap SHOWN\nkey Esc\nkey Esc\n');
  runHeadless(script, root, 'DROPPED', path.join(work, 'linux'));
  const snap = function (name) { return snapshotCells(path.join(work, 'linux', name + '.SNP')); };
  const input = await page.$('#choose');
  await input.uploadFile.apply(input, names.map(function (name) { return path.join(options.files, name); }));
  await waitForScreen(page, function (s) { return sameCells(s, snap('LIST')); }, 'the chosen files listed');
  await page.keyboard.press('Enter');
  await waitForScreen(page, function (s) { return sameCells(s, snap('SHOWN')); }, 'the first chosen file shown');

  // Dropped while a file shows: a folder (which cannot be read as a file)
  // is named and left out, the file beside it lands.
  await dropFiles(page, { 'FOLDER': null, 'BESIDE.ANS': 'beside the folder\r\n' });
  await page.waitForFunction(function () {
    const program = window.programsMade[window.programsMade.length - 1].deref();
    return program && program.FS.readdir('/c/DROPPED').includes('BESIDE.ANS');
  }, { timeout: 60000 }).catch(function () { throw new Error('the file dropped beside a folder did not land'); });
  const said = await page.evaluate(function () { return document.getElementById('status').textContent; });
  assert.ok(said.includes('FOLDER'), 'the page does not name the folder it left out: "' + said + '"');
}

// A file that does not arrive is named on the page, whichever it is, and
// the buttons leave the message there; a file dropped while the page
// loads is what the viewer shows first.
async function loading(page) {
  const url = page.url();
  const early = async function () {
    const slow = await page.browser().newPage();
    await slow.setRequestInterception(true);
    let held = null;
    slow.on('request', function (request) { return request.url() === url + 'zelpix.wasm' ? held = request : request.continue(); });
    await slow.goto(url);
    while (!held) await new Promise(function (resolve) { setTimeout(resolve, 10); });
    await dropFiles(slow, { 'EARLY.ANS': 'dropped while the page loaded\r\n' });
    await held.continue();
    await waitForScreen(slow, function (s) { return screenText(s).includes('EARLY.ANS'); }, 'the file dropped while it loaded');
    await slow.close();
  };
  await Promise.all([early()].concat(['page.js', 'kolvaview.js', 'zelpix.wasm'].map(async function (file) {
    const blocked = await page.browser().newPage();
    await blocked.setRequestInterception(true);
    blocked.on('request', function (request) { return request.url() === url + file ? request.abort() : request.continue(); });
    await blocked.goto(url);
    const named = function (file) { return document.getElementById('status').textContent.includes(file + ' did not arrive'); };
    const says = function () { return blocked.evaluate(function () { return document.getElementById('status').textContent; }); };
    await blocked.waitForFunction(named, { timeout: 60000 }, file).catch(async function () {
      throw new Error('without ' + file + ' the page says "' + await says() + '"');
    });
    await blocked.click('#intro');
    assert.ok(await blocked.evaluate(named, file), 'without ' + file + ', after a click the page says "' + await says() + '"');
    await blocked.close();
  })));
}

const cases = { sessions: sessions, intro: intro, person: person, files: files, loading: loading };

// Whatever ends the run (a failure, a signal, ctest's timeout) leaves no
// browser, profile or work folder behind.
let killBrowser = null;
function cleanUp() {
  if (killBrowser) killBrowser();
  fs.rmSync(work, { recursive: true, force: true });
}
process.on('exit', cleanUp);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(signal, function () { process.exit(1); });

(async function () {
  let failed = false;
  let site = null, chromium = null;
  try {
    site = await serve(path.resolve(options.web));
    chromium = await launch();
    killBrowser = chromium.kill;
    // One browser for every case asked for, each on a fresh page.
    for (const name of options.case.split(',')) {
      try {
        options.program = name === 'intro' ? 'zelpix' : 'kolvaview';
        const page = await openPage(chromium.browser, site.url);
        await cases[name](page);
        const foreign = page.requests.filter(function (r) { return !r.startsWith('GET ' + site.url); });
        assert.deepStrictEqual(foreign, [], 'the page sent requests elsewhere');
        assert.deepStrictEqual(page.errors, [], 'the page reported errors');
        await page.close();
        console.log(name + ': passed');
      } catch (error) {
        console.error(name + ': ' + (error.stack || error));
        failed = true;
      }
    }
  } catch (error) {
    console.error('the page or the browser did not start: ' + (error.stack || error));
    failed = true;
  } finally {
    if (chromium) await chromium.close();
    killBrowser = null;
    if (site) site.server.close();
  }
  process.exit(failed ? 1 : 0);
})();
