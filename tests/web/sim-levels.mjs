// The same game everywhere: the WebAssembly program under node plays levels 1 to 14 with seed 1
// and must give the recorded summaries (wall time aside) and traces, byte for byte, that the
// desktop build gives (tests/record/sim-levels.jsonl, kept by the recorded-runs test).
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// 64-bit FNV-1a, as the recorded-runs test digests a trace.
function fnv1a(bytes, hash = 14695981039346656037n) {
    for (const byte of bytes) {
        hash = BigInt.asUintN(64, (hash ^ BigInt(byte)) * 1099511628211n);
    }
    return hash;
}

const hex = (value, digits) => value.toString(16).padStart(digits, '0');

function digests(trace) {
    const lines = trace.split('\n').filter((line) => line.length > 0);
    let whole = fnv1a(Buffer.alloc(0));
    const frames = [];
    for (const line of lines) {
        whole = fnv1a(Buffer.from(line + '\n'), whole);
        const h = fnv1a(Buffer.from(line));
        frames.push(hex((h ^ (h >> 16n) ^ (h >> 32n) ^ (h >> 48n)) & 0xffffn, 4));
    }
    return { trace: hex(whole, 16), frames };
}

function run(program, args) {
    return new Promise((resolve) => {
        execFile('node', ['--no-experimental-fetch', program, ...args], { maxBuffer: 1 << 24 },
            (error, stdout, stderr) => resolve({ code: error ? error.code ?? 1 : 0, stdout, stderr }));
    });
}

// One result per level: { name, ok, detail }.
export async function checkSimLevels({ program, recordFile, jobs = 6 }) {
    const records = readFileSync(recordFile, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
    const folder = mkdtempSync(join(tmpdir(), 'dronerun-web-sim-'));
    const results = [];
    let next = 0;
    async function worker() {
        while (next < records.length) {
            const record = records[next++];
            const tracePath = join(folder, `level-${record.level}.jsonl`);
            const { code, stdout, stderr } = await run(program, ['sim', '--level', String(record.level),
                '--bot', 'auto', '--seed', '1', '--save', ':memory:', '--json', '--trace', tracePath]);
            const name = `wasm sim level ${record.level} matches the recorded run`;
            let summary;
            try {
                summary = JSON.parse(stdout);
            } catch {
                results.push({ name, ok: false, detail: `exit ${code}, no summary: ${stderr.trim().slice(0, 300)}` });
                continue;
            }
            delete summary.wallSeconds;
            const differing = Object.keys({ ...summary, ...record.summary })
                .filter((key) => JSON.stringify(summary[key]) !== JSON.stringify(record.summary[key]));
            const got = digests(readFileSync(tracePath, 'utf8'));
            let detail = '';
            if (differing.length > 0) {
                detail = 'summary differs in ' + differing.map((k) => `${k} (${summary[k]} vs ${record.summary[k]})`).join(', ');
            } else if (got.trace !== record.traceDigest) {
                const expected = record.frameDigests;
                let frame = 0;
                while (frame * 4 < expected.length && frame < got.frames.length &&
                       expected.slice(frame * 4, frame * 4 + 4) === got.frames[frame]) {
                    frame++;
                }
                detail = `the trace first moves at frame line ${frame}`;
            }
            results.push({ name, ok: detail === '', detail });
        }
    }
    await Promise.all(Array.from({ length: jobs }, worker));
    rmSync(folder, { recursive: true, force: true });
    return results.sort((a, b) => a.name.localeCompare(b.name, 'en', { numeric: true }));
}
