// The page around the virtual PC: loads the programs and the release's
// files once (so it works offline afterwards), starts one program at a time
// on a fresh machine, draws its pictures into the canvas, plays its sound
// through WebAudio from the first key or click, and puts dropped or chosen
// files into C:\DROPPED. Nothing is sent anywhere.
'use strict';
(function () {
  const canvas = document.getElementById('screen');
  // Opaque: the canvas is the whole display. It stays in step with the
  // page's frames: a desynchronized canvas saves some compositing but can
  // tear on scrolling art and fades.
  const context = canvas.getContext('2d', { alpha: false });
  const status = document.getElementById('status');
  const factories = { kolvaview: window.Kolvaview, zelpix: window.Zelpix };
  const DroppedFolder = '/c/DROPPED';

  const release = {};   // file name -> bytes, for drive C:
  const dropped = {};   // file name -> bytes, for C:\DROPPED
  const binaries = {};  // program -> its .wasm bytes
  let running = null;   // { module, name, ended: resolve function }
  let lastModule = null;  // the one whose screen the canvas shows
  let queued = null;    // what starts once the running program has stopped
  let loaded = false;   // every file arrived: the programs can start
  let again = null;     // after a program's end: a key or click starts the viewer
  let image = null;
  let audio = null;
  let audioTime = 0;

  // ------------------------------------------------------------ Screen
  function showPicture(buffer, pointer, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = null;
    }
    if (!image) image = context.createImageData(width, height);
    const source = new Uint32Array(buffer, pointer, width * height);
    const out = new Uint32Array(image.data.buffer);
    // 0xFFRRGGBB words to the canvas's R, G, B, A bytes.
    for (let i = 0; i < source.length; ++i) {
      const p = source[i];
      out[i] = 0xFF000000 | (p & 0xFF) << 16 | (p & 0xFF00) | (p >>> 16 & 0xFF);
    }
    context.putImageData(image, 0, 0);
  }

  // ------------------------------------------------------------- Sound
  // Browsers start audio only after a person's gesture.
  function startAudio() {
    if (!audio) {
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextClass) return;
      // The default (interactive) latency keeps the scope in step with the
      // sound; a playback latency saved no measurable CPU.
      audio = new AudioContextClass();
    }
    if (audio.state === 'suspended') audio.resume();
  }
  document.addEventListener('keydown', startAudio, true);
  document.addEventListener('pointerdown', startAudio, true);

  // Unsigned 8-bit mono samples at the card's rate, queued back to back; a
  // short lead absorbs the machine's uneven pace, and a stream that falls
  // behind starts over.
  function playSound(samples, rate) {
    if (api.recording) api.recording.push(Uint8Array.from(samples));
    if (!audio || audio.state !== 'running') return;
    const buffer = audio.createBuffer(1, samples.length, rate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < samples.length; ++i) data[i] = (samples[i] - 128) / 128;
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    const now = audio.currentTime;
    if (audioTime < now + 0.01 || audioTime > now + 0.5) audioTime = now + 0.08;
    source.start(audioTime);
    audioTime += samples.length / rate;
  }

  // ---------------------------------------------------------- Programs
  function writeFolder(FS, folder, files) {
    FS.mkdirTree(folder);
    for (const name of Object.keys(files)) FS.writeFile(folder + '/' + name, files[name]);
  }

  function startQueued() {
    const next = queued;
    queued = null;
    if (next) next();
  }

  // Starts `name` with its arguments on a fresh machine; `files` are extra
  // files (path -> bytes) for a scripted run. Resolves to { code, module }
  // when the program has ended.
  function run(name, args, files) {
    return new Promise(function (resolve) {
      const start = function () {
        const entry = { name: name, module: null, ended: resolve };
        running = entry;
        factories[name]({
          wasmBinary: binaries[name],
          showPicture: showPicture,
          playSound: playSound,
          print: function (text) { status.textContent = text; },
          printErr: function (text) { console.log(text); },
          programEnded: function (code) {
            if (running === entry) running = null;
            resolve({ code: code, module: entry.module });
            // The next program starts from a task of its own: started from
            // inside this one's last call, it would keep this one's frames
            // (and so this whole program) in the stacks its errors record.
            if (queued) setTimeout(startQueued, 0);
          },
        }).then(function (module) {
          entry.module = module;
          lastModule = module;
          writeFolder(module.FS, '/c', release);
          writeFolder(module.FS, DroppedFolder, dropped);
          for (const path of Object.keys(files || {})) {
            module.FS.mkdirTree(path.substring(0, path.lastIndexOf('/')) || '/');
            module.FS.writeFile(path, files[path]);
          }
          // Asked to give way while it was being made: it stops at once.
          if (queued) module.stopRequested = true;
          module.callMain(args);
        });
      };
      if (running || queued) {
        queued = start;
        if (running && running.module) running.module.stopRequested = true;
      } else {
        start();
      }
    });
  }

  // A person's session: the program, then a key or click brings the viewer back.
  async function session(name, cwd) {
    if (!loaded) return null;  // the page says what did not arrive
    if (again) {
      document.removeEventListener('keydown', again, true);
      canvas.removeEventListener('pointerdown', again);
      again = null;
    }
    canvas.focus();
    status.textContent = '';
    // The viewer shows files at the pace of the PC (DOSBox's default CPU
    // speed), as in the terminal; the intro's pace is its sound card's.
    const pace = name === 'kolvaview' ? ['--pace', 'dosbox'] : [];
    const result = await run(name, ['--root', '/c', '--cwd', cwd || '/c'].concat(pace));
    if (running || queued) return result;
    status.textContent = 'The ' + (name === 'zelpix' ? 'intro' : 'viewer') +
        ' has ended; a key or click starts the viewer.';
    again = function (event) {
      if (event.type === 'keydown') {
        // Keys at the page's buttons stay theirs; Tab moves between them; a
        // modifier alone is not a key yet, and Meta's keys are the browser's.
        if (event.target !== canvas && event.target !== document.body) return;
        if (event.key === 'Tab' || event.metaKey || ['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) return;
        event.preventDefault();
      }
      if (!running && !queued) session('kolvaview');
    };
    document.addEventListener('keydown', again, true);
    canvas.addEventListener('pointerdown', again);
    return result;
  }

  // ------------------------------------------------------------- Files
  // A folder among dropped files cannot be read as one (nor can a file that
  // went away): it is named and left out, and the rest still land.
  async function addFiles(list) {
    const chosen = Array.from(list);  // the input's list empties when it is reset
    const unread = [];
    let read = 0;
    for (const file of chosen) {
      try {
        dropped[file.name] = new Uint8Array(await file.arrayBuffer());
        ++read;
      } catch (error) {
        unread.push(file.name);
      }
    }
    if (read > 0) session('kolvaview', DroppedFolder);
    if (unread.length > 0) {
      status.textContent = 'Not read (a folder, or a file that cannot be read): ' + unread.join(', ');
    }
  }
  document.getElementById('choose').addEventListener('change', function (event) {
    addFiles(event.target.files);
    event.target.value = '';
  });
  document.addEventListener('dragover', function (event) {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', function () { document.body.classList.remove('dragging'); });
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    document.body.classList.remove('dragging');
    addFiles(event.dataTransfer.files);
  });
  for (const id of ['intro', 'viewer']) {
    document.getElementById(id).addEventListener('click', function (event) {
      event.currentTarget.blur();  // Enter and Space go to the program, not the button
      session(id === 'intro' ? 'zelpix' : 'kolvaview');
    });
  }

  // -------------------------------------------------- For tests and figures
  const api = {
    recording: null,
    run: run,
    session: session,
    // The visible text screen now (or as the last program left it): mode,
    // columns, rows, cursor column and row, then the cells (character,
    // attribute).
    screen: function () {
      if (!lastModule) return null;
      const module = lastModule;
      const pointer = module._web_screen();
      const bytes = module.HEAPU8;
      const length = 5 + bytes[pointer + 1] * bytes[pointer + 2] * 2;
      return Array.from(bytes.subarray(pointer, pointer + length));
    },
    running: function () { return running ? running.name : null; },
    audioState: function () { return audio ? audio.state : 'none'; },
  };

  // Every file the page needs, or an error that names the one that failed.
  async function load() {
    const fetchBytes = async function (url) {
      try {
        const response = await fetch(url);
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return new Uint8Array(await response.arrayBuffer());
      } catch (error) {
        throw new Error(url + ' did not arrive (' + error.message + ')');
      }
    };
    for (const name of Object.keys(factories)) {
      if (typeof factories[name] !== 'function') throw new Error(name + '.js did not arrive');
    }
    const names = JSON.parse(new TextDecoder().decode(await fetchBytes('files.json')));
    await Promise.all(names.map(async function (name) { release[name] = await fetchBytes('release/' + name); })
      .concat(Object.keys(factories).map(async function (name) { binaries[name] = await fetchBytes(name + '.wasm'); })));
  }
  api.ready = load().then(function () {
    loaded = true;
    // Files dropped while the page loaded are what the viewer shows first.
    session('kolvaview', Object.keys(dropped).length > 0 ? DroppedFolder : undefined);
  }, function (error) {
    status.textContent = 'Cannot load the release: ' + error.message + '. Reload the page to try again.';
    throw error;
  });
  window.release = api;
})();
