// The page around the game: takes the one-tab lock, downloads the program and its data with a
// progress bar while it checks for WebGL 2, mounts the save folder on the browser's storage (IndexedDB)
// and reads it in before the game starts, writes it back after every save, passes the one
// finger and the page's visibility to the game, and registers the service worker that lets the
// game start offline.
'use strict';
(function () {
    // Pixels per CSS pixel are capped at 2: phones with 3x screens would draw 2.25 times the
    // pixels of 2x for a picture the eye cannot tell apart, and the fill work (the depth of field
    // passes above all) is what holds a phone's frame rate down.
    const MAX_PIXEL_RATIO = 2;
    const SAVE_FOLDER = '/save';

    const params = new URLSearchParams(location.search);
    const canvas = document.getElementById('canvas');
    const cover = document.getElementById('cover');
    const fill = document.getElementById('fill');
    const status = document.getElementById('status');
    const note = document.getElementById('note');
    const told = new Set();
    // Milliseconds since the page opened, for the budget checks.
    const timing = { script: performance.now(), firstFrame: null };
    window.dronerunTiming = timing;

    function stop(message) {
        cover.classList.remove('gone');
        document.getElementById('bar').style.display = 'none';
        status.textContent = message;
        window.dronerunStopped = message;
    }

    // A message on the page that is shown once, however often its cause comes back.
    function tell(key, message) {
        if (told.has(key)) {
            return;
        }
        told.add(key);
        note.textContent = message;
        note.classList.add('shown');
        setTimeout(() => note.classList.remove('shown'), 8000);
        (window.dronerunNotes = window.dronerunNotes || []).push(message);
    }

    function hasWebGL2() {
        try {
            return !!document.createElement('canvas').getContext('webgl2');
        } catch (e) {
            return false;
        }
    }

    function resize() {
        const ratio = Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO);
        const width = Math.max(1, Math.round(window.innerWidth * ratio));
        const height = Math.max(1, Math.round(window.innerHeight * ratio));
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
        }
    }

    // Downloads every file (a promise each), reporting the bytes so far against the build's own
    // sizes (the server may send them compressed, so the response's length is no guide). A
    // `.wasm` file is compiled as it streams in: its promise gives the compiled module.
    function download(files, sizes) {
        const total = files.reduce((sum, name) => sum + (sizes[name] || 0), 0) || 1;
        let received = 0;
        const show = () => {
            const percent = Math.min(100, Math.floor((received * 100) / total));
            fill.style.width = percent + '%';
            status.textContent = 'Loading ' + percent + '%';
        };
        return files.map(async (name) => {
            const response = await fetch(name);
            if (!response.ok) {
                throw new Error(name + ' could not be downloaded (' + response.status + ')');
            }
            let body = response.body;
            let compiled = null;
            if (name.endsWith('.wasm') && WebAssembly.compileStreaming) {
                const [forCompiler, forBar] = body.tee();
                body = forBar;
                compiled = WebAssembly.compileStreaming(new Response(forCompiler, { headers: { 'Content-Type': 'application/wasm' } }));
            }
            const reader = body.getReader();
            const chunks = [];
            let length = 0;
            for (;;) {
                const { done, value } = await reader.read();
                if (done) {
                    break;
                }
                chunks.push(value);
                length += value.length;
                received += value.length;
                show();
            }
            if (sizes[name] && length !== sizes[name]) {
                throw new Error(name + ' is damaged (' + length + ' bytes, expected ' + sizes[name] + ')');
            }
            timing[name] = performance.now();
            if (compiled) {
                return compiled;
            }
            const bytes = new Uint8Array(length);
            let at = 0;
            for (const chunk of chunks) {
                bytes.set(chunk, at);
                at += chunk.length;
            }
            return name.endsWith('.wasm') ? WebAssembly.compile(bytes.buffer) : bytes.buffer;
        });
    }

    // Writes the save folder back to IndexedDB; saves that come while one is being written are
    // written together after it.
    let syncing = false;
    let syncAgain = false;
    function writeSaves(Module) {
        if (syncing) {
            syncAgain = true;
            return;
        }
        syncing = true;
        Module.FS.syncfs(false, (error) => {
            syncing = false;
            if (error) {
                tell('save', 'Your progress cannot be kept in this browser (storage is blocked or full). ' +
                    'The game plays on, but what you win now is lost when the page closes.');
            }
            window.dronerunSavesWritten = (window.dronerunSavesWritten || 0) + (error ? 0 : 1);
            if (syncAgain) {
                syncAgain = false;
                writeSaves(Module);
            }
        });
    }

    function mountSaves(Module) {
        const FS = Module.FS;
        FS.mkdir(SAVE_FOLDER);
        try {
            FS.mount(FS.filesystems.IDBFS, {}, SAVE_FOLDER);
        } catch (e) {
            tell('save', 'Your progress cannot be kept in this browser (no storage). The game plays on without it.');
            return;
        }
        Module.addRunDependency('save folder');
        FS.syncfs(true, (error) => {
            if (error) {
                tell('save', 'Your progress cannot be read or kept in this browser (storage is blocked). ' +
                    'The game plays on without it.');
            }
            Module.removeRunDependency('save folder');
        });
    }

    function listen(Module) {
        let finger = null;
        const send = (action, event) => {
            const box = canvas.getBoundingClientRect();
            Module._dronerun_finger(action, event.clientX - box.left, event.clientY - box.top);
        };
        // Pointer events carry mouse, touch and pen alike, and the browser's emulated mouse
        // events after a touch are separate events not listened to: one finger, delivered once.
        canvas.addEventListener('pointerdown', (event) => {
            event.preventDefault();
            window.dronerunAudio.unlock();
            if (finger !== null || (event.pointerType === 'mouse' && event.button !== 0)) {
                return;
            }
            finger = event.pointerId;
            try {
                canvas.setPointerCapture(event.pointerId);
            } catch (e) {
            }
            send(0, event);
        });
        canvas.addEventListener('pointermove', (event) => {
            if (event.pointerId === finger) {
                event.preventDefault();
                send(1, event);
            }
        });
        const lift = (event) => {
            if (event.pointerId === finger) {
                event.preventDefault();
                finger = null;
                send(2, event);
            }
        };
        canvas.addEventListener('pointerup', lift);
        canvas.addEventListener('pointercancel', lift);
        for (const type of ['contextmenu', 'selectstart', 'dragstart', 'gesturestart']) {
            document.addEventListener(type, (event) => event.preventDefault());
        }
        document.addEventListener('touchmove', (event) => event.preventDefault(), { passive: false });
        document.addEventListener('visibilitychange', () => {
            Module._dronerun_set_paused(document.hidden ? 1 : 0);
            if (document.hidden) {
                writeSaves(Module);
            }
        });
        window.addEventListener('resize', resize);
    }

    async function start() {
        timing.locked = performance.now();
        // The files come while the page checks for WebGL 2 (the first context is slow to make).
        const files = fetch('build.json', { cache: 'no-store' }).catch(() => fetch('build.json'))
            .then((response) => response.json())
            .then((info) => {
                timing.described = performance.now();
                // The program compiles while it and the data are still coming.
                return Promise.all(download(['dronerun-web.wasm', 'dronerun-web.data'], info.sizes));
            });
        if (!hasWebGL2()) {
            files.catch(() => {});
            stop('This game needs WebGL 2, which this browser does not offer (or has switched off). ' +
                'A current Chrome, Firefox, Edge or Safari (15 or later) has it.');
            return;
        }
        timing.checked = performance.now();
        const [wasm, data] = await files;
        timing.downloaded = performance.now();
        const args = [];
        if (params.get('bot')) {
            args.push('--bot', params.get('bot'));
        }
        const Module = {
            canvas,
            arguments: args,
            dronerunAudio: window.dronerunAudio,
            print: (text) => console.log(text),
            printErr: (text) => console.warn(text),
            instantiateWasm(imports, receive) {
                WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance),
                    (error) => stop('The game could not start: ' + error));
                return {};
            },
            getPreloadedPackage: () => data,
            preRun: [() => mountSaves(Module)],
            onAbort: (what) => stop('The game stopped: ' + what),
            dronerunSaved: () => writeSaves(Module),
            dronerunFailed: (message) => stop('The game could not start: ' + message),
            dronerunStarted: () => {
                timing.started = performance.now();
                requestAnimationFrame(() => {
                    timing.firstFrame = performance.now();
                    cover.classList.add('gone');
                    // The sound's context after the first frame (see audio.js).
                    setTimeout(() => window.dronerunAudio.open(), 50);
                });
            },
        };
        window.Module = Module;
        window.dronerunState = () => JSON.parse(Module.UTF8ToString(Module._dronerun_state()));
        resize();
        listen(Module);
        const script = document.createElement('script');
        script.src = 'dronerun-web.js';
        script.onerror = () => stop('The game could not be loaded (dronerun-web.js is missing).');
        document.body.appendChild(script);
    }

    function begin() {
        start().catch((error) => stop('The game could not be loaded: ' + error.message));
    }

    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
        navigator.serviceWorker.register('sw.js').catch(() => {});
    }
    // One tab plays at a time: a second one would write over the first one's progress.
    if (navigator.locks && navigator.locks.request) {
        navigator.locks.request('dronerun-game', { ifAvailable: true }, (lock) => {
            if (!lock) {
                stop('The game is already open in another tab or window. Close it there to play here.');
                return undefined;
            }
            begin();
            // Held for the page's life.
            return new Promise(() => {});
        });
    } else {
        begin();
    }
})();
