// Figures of the web page in Debian's chromium (not run by ctest):
//   node page_benchmark.js --web build/web --intro-headless build/intro/zelpix_headless
//                          --release build/release [--seconds 10] [--art FILE]
// page load to the viewer's menu (three loads, no cache), bytes sent by the
// server for viewer and intro together, CPU of the browser's processes
// while the tab idles on the menu and while it plays the intro, and the
// loudness (50 ms RMS) of the sound the intro fed to WebAudio against the
// Linux build's libxmp rendering of the same stretch. Then the viewer's
// three speeds as tests/bench/pace_benchmark.py takes them: FILE (default
// the release's NEONRAIN.ANS) whole at Fast, its first 2000 bytes at Medium
// and 1000 at Slow, each with a mark at its end, dropped onto the page as
// ART.ANS; seconds from Enter until the mark is on the text page, the
// median of three.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, launch } = require('../sessions/browser/page_driver.js');
const { envelope, correlation } = require('../sessions/browser/loudness.js');

const options = { seconds: '10' };
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].slice(2)] = process.argv[i + 1];
const seconds = Number(options.seconds);
const sleep = function (ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); };

// CPU ticks (1/100 s) of a process and everything below it.
function treeTicks(root) {
  const children = {};
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync('/proc/' + name + '/stat', 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      (children[fields[1]] = children[fields[1]] || []).push([name, Number(fields[11]) + Number(fields[12])]);
    } catch (error) { /* gone meanwhile */ }
  }
  let total = 0;
  const walk = function (pid) { for (const [child, ticks] of children[pid] || []) { total += ticks; walk(child); } };
  walk(String(root));
  return total;
}

async function cpuPercent(pid, ms) {
  const before = treeTicks(pid);
  await sleep(ms);
  return (treeTicks(pid) - before) / (ms / 1000);  // 100 ticks a second are one core
}

function menuShown() {
  const screen = window.release && window.release.screen();
  if (!screen) return false;
  let text = '';
  for (let i = 5; i < screen.length; i += 2) text += String.fromCharCode(screen[i]);
  return text.includes('.ANS') && text.includes('RESOLUTION');
}

const Mark = 'END-OF-ART';
const Speeds = [{ name: 'Fast', steps: 0, head: 0 }, { name: 'Medium', steps: 1, head: 2000 },
                { name: 'Slow', steps: 2, head: 1000 }];

function screenHas(text) {
  const screen = window.release && window.release.screen();
  if (!screen) return false;
  let shown = '';
  for (let i = 5; i < screen.length; i += 2) shown += String.fromCharCode(screen[i]);
  return shown.includes(text);
}

async function showingSeconds(page, work, content, steps) {
  const file = path.join(work, 'ART.ANS');
  fs.writeFileSync(file, content);
  const input = await page.$('#choose');
  await input.uploadFile(file);
  await page.waitForFunction(screenHas, { polling: 20, timeout: 20000 }, 'ART.ANS');
  await sleep(1500);  // the fade-in is over
  for (let i = 0; i < steps; ++i) await page.keyboard.press('F4');
  await sleep(200);
  const started = Date.now();
  await page.keyboard.press('Enter');
  await page.waitForFunction(screenHas, { polling: 10, timeout: 600000 }, Mark);
  return (Date.now() - started) / 1000;
}

(async function () {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'release-page-benchmark-'));
  const site = await serve(path.resolve(options.web));
  const chromium = await launch();
  try {
    const loads = [];
    for (let i = 0; i < 3; ++i) {
      const page = await chromium.browser.newPage();
      await page.setCacheEnabled(false);
      const sentBefore = site.bytes();
      await page.goto(site.url);
      await page.waitForFunction(menuShown, { polling: 5, timeout: 20000 });
      loads.push({ ms: await page.evaluate(function () { return performance.now(); }), bytes: site.bytes() - sentBefore });
      await page.close();
    }
    console.log('page load to the menu: ' + loads.map(function (l) { return Math.round(l.ms) + ' ms'; }).join(', ') +
                '; sent ' + loads[0].bytes + ' bytes (viewer and intro, all fetched at load)');

    const page = await chromium.browser.newPage();
    await page.goto(site.url);
    await page.waitForFunction(menuShown, { polling: 20, timeout: 20000 });
    await sleep(1500);  // the fade-in is over
    const pid = chromium.browser.process().pid;
    console.log('idle on the menu: ' + (await cpuPercent(pid, seconds * 1000)).toFixed(1) + '% of a core (all browser processes)');

    await page.evaluate(function () { window.release.recording = []; });
    await page.click('#intro');
    await sleep(2000);
    console.log('playing the intro: ' + (await cpuPercent(pid, seconds * 1000)).toFixed(1) + '% of a core');
    const fed = Buffer.from(await page.evaluate(function () {
      let text = '';
      for (const chunk of window.release.recording) text += String.fromCharCode.apply(null, chunk);
      return btoa(text);
    }), 'base64');
    await page.close();

    // libxmp's rendering of the same stretch: the Linux build, scripted.
    const script = path.join(work, 'play.txt');
    fs.writeFileSync(script, 'polls ' + Math.round(fed.length / 22.222 + 1000) + '\nkey Esc\n');
    childProcess.execFileSync(options['intro-headless'], ['--script', script, '--out', path.join(work, 'out'),
                              '--root', options.release], { stdio: 'inherit' });
    const libxmp = fs.readFileSync(path.join(work, 'out', 'SOUND.RAW'));
    const c = correlation(envelope(libxmp), envelope(fed));
    console.log('intro sound fed to WebAudio: ' + fed.length + ' samples in ' + (seconds + 2) + ' s; loudness ' +
                'correlation with libxmp ' + c.r.toFixed(3) + ' (mean RMS ' + c.mean_b.toFixed(1) + ' against ' +
                c.mean_a.toFixed(1) + ')');

    const art = fs.readFileSync(options.art || path.join(options.release, 'NEONRAIN.ANS'));
    const trailer = Buffer.from('\x1b[0m\x1b[25;1H' + Mark, 'latin1');
    const viewer = await chromium.browser.newPage();
    await viewer.goto(site.url);
    await viewer.waitForFunction(menuShown, { polling: 20, timeout: 20000 });
    for (const speed of Speeds) {
      const shown = speed.head ? art.subarray(0, speed.head) : art;
      const end = shown.indexOf(0x1a);
      const content = Buffer.concat([end < 0 ? shown : shown.subarray(0, end), trailer]);
      const times = [];
      for (let run = 0; run < 3; ++run) times.push(await showingSeconds(viewer, work, content, speed.steps));
      times.sort(function (a, b) { return a - b; });
      console.log(speed.name + (speed.head ? ', first ' + speed.head + ' bytes' : '') + ': ' +
                  times[1].toFixed(2) + ' s (runs ' + times.map(function (t) { return t.toFixed(2); }).join(', ') + ')');
    }
    await viewer.close();
  } finally {
    await chromium.close();
    site.server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
})();
