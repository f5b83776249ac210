// The web checks: the WebAssembly sim under node against the recorded runs, then the page in
// headless Chromium on 127.0.0.1. Usage:
//   node run.mjs [--site build-web/web] [--sim build-web/app/dronerun.js] [--native build/app/dronerun]
// Prints one line per check, the budgets as measured, and "N passed, N failed"; exits 1 on a
// failure. Pictures go to build-web/web-check/.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { cpus, loadavg } from 'node:os';
import { gzipSync } from 'node:zlib';
import { startServer } from '../../app/web/serve.mjs';
import { Browser, CHROMIUM_CANDIDATES } from './Browser.mjs';
import { checkSimLevels } from './sim-levels.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? resolve(args[args.indexOf(name) + 1]) : fallback);
const site = option('--site', join(root, 'build-web/web'));
const simProgram = option('--sim', join(root, 'build-web/app/dronerun.js'));
const native = option('--native', join(root, 'build/app/dronerun'));
const pictures = join(root, 'build-web/web-check');
mkdirSync(pictures, { recursive: true });

const BUDGET = { downloadBytes: 4 * 1000 * 1000, firstFrameMs: 1000, frameWorkMs: 4 };
// Times depend on the machine and on what else runs on it (software GL on a shared machine):
// they are measured and printed with their verdict, and fail the run only when asked
// (DRONERUN_WEB_STRICT_TIMES=1), as the house keeps timed tests out of the pass/fail count.
const STRICT_TIMES = process.env.DRONERUN_WEB_STRICT_TIMES === '1';
const results = [];
const budgets = [];

function report(name, ok, detail = '') {
    results.push({ name, ok });
    console.log(`${ok ? 'PASS' : 'FAIL'}  ${name}${detail ? ': ' + detail : ''}`);
}

// Runs one check; a thrown error is its failure.
async function check(name, body) {
    try {
        const detail = await body();
        report(name, true, detail || '');
    } catch (error) {
        report(name, false, error.message);
    }
}

// A timed budget: printed with its verdict; an over-budget time fails only in strict mode.
function timeBudget(within, message) {
    const load = (loadavg()[0] / cpus().length).toFixed(1);
    if (!within) {
        budgets.push(`  OVER budget (machine load ${load} per core)`);
        if (STRICT_TIMES) {
            throw new Error(message);
        }
        return `${message}, over budget (not counted: DRONERUN_WEB_STRICT_TIMES=1 counts it)`;
    }
    return message;
}

function assert(condition, message) {
    if (!condition) {
        throw new Error(message);
    }
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// The mean difference per colour channel (0..255) between two PNG files, worked out in the
// page (the browser decodes the pictures).
async function meanDifference(page, pngA, pngB) {
    const a = readFileSync(pngA).toString('base64');
    const b = readFileSync(pngB).toString('base64');
    return page.evaluate(`(async () => {
        const load = (data) => new Promise((ok, fail) => { const i = new Image(); i.onload = () => ok(i); i.onerror = fail; i.src = 'data:image/png;base64,' + data; });
        const [a, b] = await Promise.all([load(${JSON.stringify(a)}), load(${JSON.stringify(b)})]);
        const w = Math.min(a.width, b.width), h = Math.min(a.height, b.height);
        const pixels = (img) => { const c = document.createElement('canvas'); c.width = w; c.height = h; const g = c.getContext('2d'); g.drawImage(img, 0, 0, w, h); return g.getImageData(0, 0, w, h).data; };
        const pa = pixels(a), pb = pixels(b);
        let sum = 0;
        for (let i = 0; i < pa.length; i += 4) { sum += Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2]); }
        return sum / (w * h * 3);
    })()`);
}

async function opened(page, url) {
    await page.navigate(url);
    await page.waitFor('(window.dronerunTiming && window.dronerunTiming.firstFrame) || window.dronerunStopped', 30, 'the first game frame');
    const stopped = await page.evaluate('window.dronerunStopped || null');
    assert(!stopped, `the page stopped: ${stopped}`);
}

// A closed tab lets go of the one-tab lock a moment after it is gone: a fresh tab tries again.
async function openedWhenFree(page, url) {
    for (let attempt = 1; ; attempt++) {
        try {
            return await opened(page, url);
        } catch (error) {
            if (attempt >= 10 || !/another tab/.test(error.message)) {
                throw error;
            }
            await pause(300);
        }
    }
}

async function main() {
    // The same game everywhere.
    if (existsSync(simProgram)) {
        for (const r of await checkSimLevels({ program: simProgram, recordFile: join(root, 'tests/record/sim-levels.jsonl') })) {
            report(r.name, r.ok, r.detail);
        }
    } else {
        report('the wasm sim is built', false, `${simProgram} is missing`);
    }

    // The page's content (sounds as Ogg Vorbis, the cut-down font) is still sound content.
    const staged = join(dirname(simProgram), 'web/content');
    if (existsSync(simProgram) && existsSync(staged)) {
        await check('validate finds the page\'s content sound (Ogg sounds, cut-down font)', async () => {
            try {
                execFileSync('node', ['--no-experimental-fetch', simProgram, 'validate', '--content', staged], { stdio: 'pipe' });
            } catch (error) {
                throw new Error(String(error.stderr || error.stdout).trim().split('\n').slice(-3).join(' '));
            }
        });
    }

    const chromium = CHROMIUM_CANDIDATES.find((path) => existsSync(path));
    if (!chromium || !existsSync(join(site, 'index.html'))) {
        report('the page and a browser are there', false, !chromium ? 'no Chromium (Debian: chromium)' : `no page in ${site}`);
        return;
    }

    // Downloads, as a browser on the network would get them (gzip).
    const info = JSON.parse(readFileSync(join(site, 'build.json'), 'utf8'));
    const worker = readFileSync(join(site, 'sw.js'), 'utf8');
    const files = JSON.parse(/const FILES = (\[.*\]);/.exec(worker)[1]).filter((f) => f !== './').concat(['sw.js']);
    const sizes = files.map((f) => ({ f, raw: readFileSync(join(site, f)).length, gz: gzipSync(readFileSync(join(site, f)), { level: 9 }).length }));
    const total = sizes.reduce((s, x) => s + x.gz, 0);
    const part = (name) => sizes.find((x) => x.f === name);
    budgets.push(`download: ${(total / 1e6).toFixed(2)} MB gzip (budget ${BUDGET.downloadBytes / 1e6} MB): wasm ${(part('dronerun-web.wasm').gz / 1e6).toFixed(2)}, data ${(part('dronerun-web.data').gz / 1e6).toFixed(2)}, script ${(part('dronerun-web.js').gz / 1e6).toFixed(2)}, page ${((total - part('dronerun-web.wasm').gz - part('dronerun-web.data').gz - part('dronerun-web.js').gz) / 1e6).toFixed(3)}`);
    report('the download fits its budget', total <= BUDGET.downloadBytes, `${(total / 1e6).toFixed(2)} MB gzip, build ${info.version}`);

    const server = await startServer(site, { host: '127.0.0.1', port: 0 });
    const url = `http://127.0.0.1:${server.address().port}/`;
    const browser = await Browser.launch(chromium);
    try {
        await browserChecks(browser, server, url);
    } finally {
        await browser.close();
        server.closeAllConnections?.();
        server.close();
    }
}

async function browserChecks(browser, server, url) {
    const page = await browser.newPage();
    let loaded = false;
    await check('the page loads to the start screen without console errors, on WebGL 2', async () => {
        await opened(page, url);
        await page.waitFor('window.dronerunState && window.dronerunState().startButton', 20, 'the start button');
        const webgl2 = await page.evaluate(`(() => { const c = document.getElementById('canvas'); return !!c.getContext('webgl2') && !c.getContext('webgl'); })()`);
        assert(webgl2, 'the canvas has no WebGL 2 context');
        assert(page.errors.length === 0, page.errors.join('; '));
        loaded = true;
    });
    if (!loaded) {
        return;
    }

    await check('a screenshot of the start screen looks like the native shot of it', async () => {
        await pause(500);
        const shot = await page.send('Page.captureScreenshot', { format: 'png' });
        const webPng = join(pictures, 'start-screen-web.png');
        writeFileSync(webPng, Buffer.from(shot.data, 'base64'));
        if (!existsSync(native)) {
            return `written to ${webPng}; no native build at ${native} to compare with`;
        }
        const nativePng = join(pictures, 'start-screen-native.png');
        execFileSync(native, ['shot', '--level', '1', '--at', '0', '--size', '540x960', '--out', nativePng], { stdio: 'ignore' });
        const difference = await meanDifference(page, webPng, nativePng);
        assert(difference < 12, `the pictures differ by ${difference.toFixed(1)} of 255 on average`);
        return `mean difference ${difference.toFixed(1)} of 255 (${webPng})`;
    });

    await check('a tap on TAP TO START starts the level', async () => {
        const [x, y] = (await page.state()).startButton;
        await page.touch('touchStart', x, y);
        await page.touch('touchEnd', x, y);
        await page.waitFor(`window.dronerunState().state === 'running'`, 10, 'the runner to be running');
    });

    await check('sound runs through Web Audio after the first tap', async () => {
        const audio = await page.waitFor(`(() => { const a = window.dronerunAudio; const decoded = a.buffers.filter(Boolean).length;
            return a.context && a.context.state === 'running' && decoded > 0 ? { decoded, voices: a.voices.size } : null; })()`, 10, 'a running audio context with decoded sounds');
        return `${audio.decoded} sounds decoded, ${audio.voices} playing`;
    });

    await check('a drag moves the craft', async () => {
        const before = await page.state();
        await page.mouse('mousePressed', 270, 700);
        for (let i = 1; i <= 10; i++) {
            await page.mouse('mouseMoved', 270 + i * 15, 700);
            await pause(30);
        }
        await pause(300);
        const after = await page.state();
        await page.mouse('mouseReleased', 420, 700);
        assert(after.inputRoadX > before.inputRoadX + 0.5 && after.roadX > before.roadX,
            `roadX ${before.roadX} -> ${after.roadX}, inputRoadX ${before.inputRoadX} -> ${after.inputRoadX}`);
        return `roadX ${before.roadX.toFixed(2)} -> ${after.roadX.toFixed(2)}`;
    });

    await check('main-thread time per frame is measured against its budget; the frame rate is reported', async () => {
        const a = await page.state();
        const started = Date.now();
        await pause(3000);
        const b = await page.state();
        const frames = b.workFrames - a.workFrames;
        const perFrame = (b.workMsTotal - a.workMsTotal) / frames;
        const fps = frames / ((Date.now() - started) / 1000);
        budgets.push(`main thread per frame: ${perFrame.toFixed(2)} ms (budget ${BUDGET.frameWorkMs} ms) at ${b.drawable.join('x')} pixels; ${fps.toFixed(1)} frames a second (software GL)`);
        return timeBudget(perFrame <= BUDGET.frameWorkMs, `${perFrame.toFixed(2)} ms a frame, ${fps.toFixed(1)} fps`);
    });

    await check('a hidden page pauses the game and it plays on when shown again', async () => {
        const setHidden = (hidden) => page.evaluate(`(() => {
            Object.defineProperty(document, 'hidden', { value: ${hidden}, configurable: true });
            document.dispatchEvent(new Event('visibilitychange')); })()`);
        await setHidden(true);
        const hidden = await page.state();
        await pause(500);
        const still = await page.state();
        const sound = await page.evaluate('window.dronerunAudio.context.state');
        await setHidden(false);
        await pause(500);
        const shown = await page.state();
        assert(hidden.paused && still.frames === hidden.frames, `hidden: paused ${hidden.paused}, frames ${hidden.frames} -> ${still.frames}`);
        assert(sound !== 'running', `the sound went on while hidden (${sound})`);
        assert(!shown.paused && shown.frames > still.frames && shown.state === 'running', `shown again: ${JSON.stringify(shown)}`);
    });

    await check('a second tab says the game is open elsewhere', async () => {
        const second = await browser.newPage();
        await second.navigate(url);
        const message = await second.waitFor('window.dronerunStopped', 10, 'the second tab to stop');
        await second.close();
        assert(/another tab/.test(message), message);
    });
    await page.close();

    // The vibration calls are counted where the page makes them.
    const bot = await browser.newPage({
        setup: `navigator.vibrate = (ms) => { (window.vibrations = window.vibrations || []).push(ms); return true; };`,
    });
    let played = null;
    await check('the auto bot plays level 1 through to its end screen', async () => {
        await openedWhenFree(bot, url + '?bot=auto');
        const outcome = await bot.waitFor(`(() => { const s = window.dronerunState(); return s.outcome && !s.coinsInFlight && s.saves > 0 && window.dronerunSavesWritten > 0 ? s : null; })()`, 150, 'the end of the level');
        played = outcome;
        assert(outcome.outcome === 'success', `the level ended in ${outcome.outcome}`);
        return `won, money ${outcome.money}, saved level ${outcome.savedLevel}`;
    });

    await check('the game\'s haptic pulses reach navigator.vibrate', async () => {
        assert(played, 'no level was played');
        const vibrations = await bot.evaluate('window.vibrations || []');
        assert(played.pulses > 0 && vibrations.length === played.pulses && vibrations.every((ms) => ms === 50 || ms === 75),
            `${played.pulses} pulses, vibrate calls ${JSON.stringify(vibrations)}`);
        return `${vibrations.length} pulses (${[...new Set(vibrations)].join(', ')} ms)`;
    });

    await check('progress survives a reload: the level number and the money carry on', async () => {
        assert(played, 'no level was played');
        await opened(bot, url);
        await bot.waitFor('window.dronerunState().level !== undefined', 10);
        const state = await bot.state();
        assert(state.level === played.savedLevel && state.money === played.money,
            `after the reload level ${state.level} money ${state.money}; before, saved level ${played.savedLevel} money ${played.money}`);
        return `level ${state.level}, money ${state.money}`;
    });

    // A new tab, so the clock starts at the page's opening and not at the last one's unloading.
    await bot.close();
    const fresh = await browser.newPage();
    await check('the time to the first game frame is measured against its budget', async () => {
        await openedWhenFree(fresh, url);
        const timing = JSON.parse(await fresh.evaluate('JSON.stringify(window.dronerunTiming)'));
        budgets.push(`first game frame: ${Math.round(timing.firstFrame)} ms after the page opened (budget ${BUDGET.firstFrameMs} ms; ` +
            `script at ${Math.round(timing.script)} ms, WebGL 2 checked at ${Math.round(timing.checked)} ms, build.json at ${Math.round(timing.described)} ms, files in at ${Math.round(timing['dronerun-web.wasm'])} and ` +
            `${Math.round(timing['dronerun-web.data'])} ms, compiled at ${Math.round(timing.downloaded)} ms, game started at ${Math.round(timing.started)} ms)`);
        return timeBudget(timing.firstFrame <= BUDGET.firstFrameMs, `${Math.round(timing.firstFrame)} ms`);
    });

    await check('after one visit the game starts with no network (service worker)', async () => {
        await fresh.waitFor('navigator.serviceWorker.controller && true', 20, 'the service worker to control the page');
        server.closeAllConnections?.();
        await new Promise((r) => server.close(r));
        await opened(fresh, url);
        const state = await fresh.state();
        assert(state && state.startButton, 'no start screen offline');
    });
    await fresh.close();

    await check('a browser without WebGL 2 gets a clear message', async () => {
        const page = await browser.newPage({
            setup: `(() => { const get = HTMLCanvasElement.prototype.getContext;
                HTMLCanvasElement.prototype.getContext = function (type, ...rest) { return type === 'webgl2' ? null : get.call(this, type, ...rest); }; })();`,
        });
        await page.navigate(url);
        const message = await page.waitFor('window.dronerunStopped', 10);
        await page.close();
        assert(/WebGL 2/.test(message), message);
    });

    await check('a missing or damaged data file gets a clear message', async () => {
        const cases = [
            { status: 404, body: '', says: /dronerun-web\.data could not be downloaded/ },
            { status: 200, body: 'not the data', says: /dronerun-web\.data is damaged/ },
        ];
        for (const c of cases) {
            const page = await browser.newPage({
                setup: `(() => { const fetchAny = window.fetch;
                    window.fetch = (what, ...rest) => String(what).endsWith('.data')
                        ? Promise.resolve(new Response(${JSON.stringify(c.body)}, { status: ${c.status} })) : fetchAny(what, ...rest); })();`,
            });
            await page.navigate(url);
            const message = await page.waitFor('window.dronerunStopped', 15);
            await page.close();
            assert(c.says.test(message), message);
        }
    });

    await check('blocked storage is said once and the game plays on', async () => {
        const page = await browser.newPage({
            setup: `IDBFactory.prototype.open = function () { throw new DOMException('storage is blocked here', 'SecurityError'); };`,
        });
        await opened(page, url);
        const state = await page.state();
        const notes = await page.evaluate('window.dronerunNotes || []');
        await page.close();
        assert(state && state.startButton, 'the game did not reach its start screen');
        assert(notes.length === 1 && /cannot/.test(notes[0]), `notes: ${JSON.stringify(notes)}`);
    });
}

await main().catch((error) => report('the checks ran', false, error.stack || error.message));
for (const line of budgets) {
    console.log('budget  ' + line);
}
const passed = results.filter((r) => r.ok).length;
const failed = results.length - passed;
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
