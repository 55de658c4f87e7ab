// Shop model benchmark at the limits of the file profile. Prints ratios
// against baselines measured in the same run (absolute times vary with the
// machine and its load; times are the process's CPU time, which a busy
// machine disturbs far less than wall-clock time):
//   importShop            / d3-dsv parsing the same five texts   target <= 3
//   render + encode (x5)  / one clone of the imported project    target <= 1
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { dsvFormat } from 'd3-dsv';
import { FILES, isServerFile } from '../web/core/layout.mjs';
import { clone } from '../web/core/project.mjs';
import { importShop } from '../web/core/shopimport.mjs';
import { exportFiles } from '../web/core/shoprender.mjs';
import { bigShop, bigShopTexts } from './lib/bigshop.mjs';

const ROUNDS = Number(process.env.BENCH_ROUNDS || 5);

const texts = bigShopTexts();
const bytes = bigShop();
const tab = dsvFormat('\t');
const at = dsvFormat('@');

const tasks = {
  d3: () => FILES.map((name) => (isServerFile(name) ? tab : at).parseRows(texts[name])),
  importTexts: () => importShop(texts),
  importBytes: () => importShop(bytes),
};
const project = importShop(bytes);
tasks.clone = () => clone(project);
tasks.renderEncode = () => exportFiles(project);

// A full collection before every measured task, so that no task pays for the
// garbage of the one before it.
setFlagsFromString('--expose-gc');
const collect = runInNewContext('gc');

// One warm-up, then rounds that interleave the tasks so that load changes hit all of them alike.
const samples = Object.fromEntries(Object.keys(tasks).map((k) => [k, []]));
for (let round = 0; round <= ROUNDS; round += 1) {
  for (const [key, run] of Object.entries(tasks)) {
    collect();
    const start = process.cpuUsage();
    run();
    const used = process.cpuUsage(start);
    if (round > 0) samples[key].push((used.user + used.system) / 1000);
  }
}
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const ms = Object.fromEntries(Object.entries(samples).map(([k, list]) => [k, median(list)]));

// The unchanged import must come back byte for byte, or the figures mean nothing.
const out = exportFiles(project);
for (const name of FILES) {
  if (Buffer.compare(Buffer.from(out[name]), Buffer.from(bytes[name])) !== 0) throw new Error(`${name} did not round-trip`);
}

const mb = (n) => `${(n / 1e6).toFixed(2)} MB`;
const total = FILES.reduce((sum, name) => sum + bytes[name].length, 0);
const ratio = (a, b, target) => `${(ms[a] / ms[b]).toFixed(2)} (target <= ${target})`;
console.log(`model: ${project.products.length} products, ${project.packages.length} packages, ${project.categories.length} categories; `
  + `five files ${mb(total)} (${FILES.map((n) => `${n} ${mb(bytes[n].length)}`).join(', ')}); project JSON ${mb(JSON.stringify(project).length)}`);
console.log(`model: median of ${ROUNDS} rounds, CPU ms: ${Object.entries(ms).map(([k, v]) => `${k} ${v.toFixed(0)}`).join(', ')}`);
console.log(`model: importShop (texts) / d3-dsv parse = ${ratio('importTexts', 'd3', 3)}`);
console.log(`model: importShop (bytes, with decoding) / d3-dsv parse = ${(ms.importBytes / ms.d3).toFixed(2)}`);
console.log(`model: render + encode of five files / clone = ${ratio('renderEncode', 'clone', 1)}`);
