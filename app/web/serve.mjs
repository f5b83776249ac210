// Serves the built page (build-web/web) over HTTP, compressed with gzip where the browser
// accepts it. Usage: node serve.mjs SITE_FOLDER [--host ADDRESS] [--port N]
// It prints the address to open. Only 127.0.0.1 unless another address is asked for.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { networkInterfaces } from 'node:os';

const TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript',
    '.json': 'application/json', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
    '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml',
};

export function startServer(site, { host = '127.0.0.1', port = 0 } = {}) {
    const compressed = new Map();
    const server = createServer(async (request, response) => {
        let path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        if (path.endsWith('/')) {
            path += 'index.html';
        }
        const file = normalize(join(site, path));
        if (!file.startsWith(normalize(site) + sep)) {
            response.writeHead(403).end();
            return;
        }
        let body;
        try {
            body = await readFile(file);
        } catch {
            response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
            return;
        }
        const headers = { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
        if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
            const key = file + ':' + body.length;
            if (!compressed.has(key)) {
                compressed.set(key, gzipSync(body, { level: 9 }));
            }
            body = compressed.get(key);
            headers['Content-Encoding'] = 'gzip';
        }
        headers['Content-Length'] = body.length;
        response.writeHead(200, headers);
        response.end(request.method === 'HEAD' ? undefined : body);
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, host, () => resolve(server));
    });
}

if (import.meta.url === `file://${process.argv[1]}`) {
    const args = process.argv.slice(2);
    const site = args[0];
    const option = (name, fallback) => {
        const at = args.indexOf(name);
        return at >= 0 && args[at + 1] ? args[at + 1] : fallback;
    };
    if (!site) {
        console.error('usage: node serve.mjs SITE_FOLDER [--host ADDRESS] [--port N]');
        process.exit(2);
    }
    const host = option('--host', '127.0.0.1');
    const server = await startServer(site, { host, port: Number(option('--port', '8080')) });
    const port = server.address().port;
    console.log(`dronerun is served at http://127.0.0.1:${port}/`);
    if (host === '0.0.0.0') {
        for (const list of Object.values(networkInterfaces())) {
            for (const a of list || []) {
                if (a.family === 'IPv4' && !a.internal) {
                    console.log(`  on this network: http://${a.address}:${port}/`);
                }
            }
        }
        console.log('  (a phone needs https or localhost for the service worker and installing; it plays without)');
    }
    console.log('Press Ctrl+C to stop.');
}
