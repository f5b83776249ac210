// Headless Chromium (Debian's) driven over the DevTools protocol, with Debian's node-ws as the
// socket. Draws WebGL 2 with no GPU through SwiftShader. Only ever opens pages on 127.0.0.1.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Debian keeps node's packages in /usr/share/nodejs, which NODE_PATH may not name.
const require = createRequire(import.meta.url);
function loadWs() {
    try {
        return require('ws');
    } catch {
        return require('/usr/share/nodejs/ws');
    }
}
const WebSocket = loadWs();

export const CHROMIUM_CANDIDATES = ['/usr/bin/chromium', '/usr/bin/chromium-headless-shell', '/usr/lib/chromium/chromium'];

// One page: calls, events, and a few helpers for what the checks need.
export class Page {
    constructor(browser, sessionId, targetId) {
        this.browser = browser;
        this.sessionId = sessionId;
        this.targetId = targetId;
        this.listeners = [];
        this.errors = [];
    }

    send(method, params = {}) {
        return this.browser.send(method, params, this.sessionId);
    }

    on(method, listener) {
        this.listeners.push({ method, listener });
    }

    dispatch(message) {
        if (message.method === 'Runtime.exceptionThrown') {
            const d = message.params.exceptionDetails;
            this.errors.push('exception: ' + (d.exception?.description || d.text));
        } else if (message.method === 'Runtime.consoleAPICalled' && message.params.type === 'error') {
            this.errors.push('console.error: ' + message.params.args.map((a) => a.value ?? a.description).join(' '));
        } else if (message.method === 'Log.entryAdded' && message.params.entry.level === 'error') {
            this.errors.push('log: ' + message.params.entry.text + ' ' + (message.params.entry.url || ''));
        }
        for (const { method, listener } of this.listeners) {
            if (method === message.method) {
                listener(message.params);
            }
        }
    }

    async evaluate(expression) {
        const result = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
        if (result.exceptionDetails) {
            throw new Error(`${expression}: ${result.exceptionDetails.exception?.description || result.exceptionDetails.text}`);
        }
        return result.result.value;
    }

    async navigate(url) {
        const loaded = new Promise((resolve) => this.on('Page.loadEventFired', resolve));
        await this.send('Page.navigate', { url });
        await loaded;
    }

    // Polls `expression` until it is truthy; its value, or an error after `seconds`.
    async waitFor(expression, seconds, what) {
        const end = Date.now() + seconds * 1000;
        for (;;) {
            const value = await this.evaluate(expression).catch(() => undefined);
            if (value) {
                return value;
            }
            if (Date.now() > end) {
                throw new Error(`timed out after ${seconds} s waiting for ${what || expression}`);
            }
            await new Promise((r) => setTimeout(r, 100));
        }
    }

    state() {
        return this.evaluate('window.dronerunState ? window.dronerunState() : null');
    }

    async touch(type, x, y) {
        await this.send('Input.dispatchTouchEvent', {
            type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 1, radiusY: 1, force: 1 }],
        });
    }

    async mouse(type, x, y) {
        await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1, clickCount: 1 });
    }

    async close() {
        await this.browser.send('Target.closeTarget', { targetId: this.targetId }).catch(() => {});
    }
}

export class Browser {
    static async launch(executable, { width = 540, height = 960 } = {}) {
        const profile = mkdtempSync(join(tmpdir(), 'dronerun-chromium-'));
        const args = [
            '--headless', '--remote-debugging-port=0', '--remote-debugging-address=127.0.0.1',
            `--user-data-dir=${profile}`, '--no-first-run', '--no-default-browser-check',
            '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
            '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
            '--disable-backgrounding-occluded-windows', '--autoplay-policy=no-user-gesture-required',
            `--window-size=${width},${height}`, 'about:blank',
        ];
        // Chromium's sandbox refuses to run as root; only then is it switched off.
        if (process.getuid && process.getuid() === 0) {
            args.unshift('--no-sandbox');
        }
        const child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe'] });
        const url = await new Promise((resolve, reject) => {
            let text = '';
            const timer = setTimeout(() => reject(new Error('Chromium did not start: ' + text.slice(-500))), 30000);
            child.stderr.on('data', (chunk) => {
                text += chunk;
                const found = /DevTools listening on (ws:\/\/\S+)/.exec(text);
                if (found) {
                    clearTimeout(timer);
                    resolve(found[1]);
                }
            });
            child.once('exit', (code) => reject(new Error(`Chromium exited (${code}): ${text.slice(-500)}`)));
        });
        const socket = new WebSocket(url, { perMessageDeflate: false, maxPayload: 256 * 1024 * 1024 });
        await new Promise((resolve, reject) => {
            socket.once('open', resolve);
            socket.once('error', reject);
        });
        return new Browser(child, socket, profile);
    }

    constructor(child, socket, profile) {
        this.child = child;
        this.socket = socket;
        this.profile = profile;
        this.nextId = 1;
        this.pending = new Map();
        this.pages = new Map();
        socket.on('message', (data) => {
            const message = JSON.parse(data.toString());
            if (message.id && this.pending.has(message.id)) {
                const { resolve, reject, method } = this.pending.get(message.id);
                this.pending.delete(message.id);
                if (message.error) {
                    reject(new Error(`${method}: ${message.error.message}`));
                } else {
                    resolve(message.result);
                }
            } else if (message.sessionId && this.pages.has(message.sessionId)) {
                this.pages.get(message.sessionId).dispatch(message);
            }
        });
    }

    send(method, params = {}, sessionId = undefined) {
        const id = this.nextId++;
        const message = { id, method, params };
        if (sessionId) {
            message.sessionId = sessionId;
        }
        return new Promise((resolve, reject) => {
            this.pending.set(id, { resolve, reject, method });
            this.socket.send(JSON.stringify(message));
        });
    }

    // A new tab, sized as a phone in portrait unless told otherwise, with `setup` run before
    // any of the page's own scripts (to take features away).
    async newPage({ width = 540, height = 960, scale = 1, setup = null } = {}) {
        const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
        const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
        const page = new Page(this, sessionId, targetId);
        this.pages.set(sessionId, page);
        await Promise.all([page.send('Page.enable'), page.send('Runtime.enable'), page.send('Log.enable')]);
        await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: false });
        if (setup) {
            await page.send('Page.addScriptToEvaluateOnNewDocument', { source: setup });
        }
        return page;
    }

    async close() {
        await this.send('Browser.close').catch(() => {});
        this.socket.close();
        await new Promise((resolve) => {
            if (this.child.exitCode !== null) {
                resolve();
            } else {
                this.child.once('exit', resolve);
                setTimeout(() => {
                    this.child.kill('SIGKILL');
                    resolve();
                }, 5000);
            }
        });
        rmSync(this.profile, { recursive: true, force: true });
    }
}
