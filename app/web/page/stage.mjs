// Build step: puts the page around the freshly linked program. Usage:
//   node stage.mjs PAGE_FOLDER ICON_FOLDER SITE_FOLDER
// Copies the page's files and the icons into the site folder, writes build.json (the files'
// sizes, for the loading bar) and the service worker, whose cache is named after a digest of
// every file it caches, so each build replaces the last one's cache.
import { createHash } from 'node:crypto';
import { copyFileSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [pageDir, iconDir, site] = process.argv.slice(2);
if (!site) {
    console.error('usage: node stage.mjs PAGE_FOLDER ICON_FOLDER SITE_FOLDER');
    process.exit(2);
}
for (const name of ['index.html', 'page.js', 'audio.js', 'manifest.webmanifest']) {
    copyFileSync(join(pageDir, name), join(site, name));
}
copyFileSync(join(iconDir, 'dronerun.png'), join(site, 'icon-256.png'));
copyFileSync(join(iconDir, 'dronerun.svg'), join(site, 'icon.svg'));

const program = ['dronerun-web.js', 'dronerun-web.wasm', 'dronerun-web.data'];
const sizes = Object.fromEntries(program.map((name) => [name, statSync(join(site, name)).size]));
const cached = ['./', 'index.html', 'page.js', 'audio.js', 'manifest.webmanifest', 'icon-256.png', 'icon.svg',
    'build.json', ...program];
const digest = createHash('sha256');
for (const name of cached.filter((name) => name !== './' && name !== 'build.json')) {
    digest.update(name).update(readFileSync(join(site, name)));
}
const version = digest.digest('hex').slice(0, 16);
writeFileSync(join(site, 'build.json'), JSON.stringify({ version, sizes }, null, 2) + '\n');
const worker = readFileSync(join(pageDir, 'sw.template.js'), 'utf8')
    .replace('@VERSION@', version)
    .replace('@FILES@', JSON.stringify(cached));
writeFileSync(join(site, 'sw.js'), worker);
console.log(`page staged in ${site} (build ${version})`);
