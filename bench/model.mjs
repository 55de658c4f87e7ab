// Shop model benchmark at the limits of the file profile, against baselines measured
// in the same run (clock and targets: lib/measure.mjs):
//   importShop (texts)                  / d3-dsv parsing the same five texts   target <= 3
//   render + encode, unchanged import   / one clone of the imported project    target <= 1
//   render + encode, every row changed  / the same clone                       target <= 1
//   render + encode, generated files    / the same clone                       target <= 1
//   refused import                      / good import of files of equal size   target <= 2
// An unchanged import copies every line as read; a changed row is written from its
// values; a project without imported files (a new project, or one opened without
// them) generates every line. The refused import reads five files of the same
// size with 10,000 client package lines that repeat the key of the line before:
// every file is read before the pairing finds them, so it cannot answer early.
import { dsvFormat } from 'd3-dsv';
import { FILES, isServerFile } from '../web/core/layout.mjs';
import { clone } from '../web/core/project.mjs';
import { importShop } from '../web/core/shopimport.mjs';
import { exportFiles } from '../web/core/shoprender.mjs';
import { bigShop, bigShopTexts } from './lib/bigshop.mjs';
import { CLOCK, cpuMedians, finish, megabytes, target } from './lib/measure.mjs';

const ROUNDS = Number(process.env.BENCH_ROUNDS || 5);

const texts = bigShopTexts();
const bytes = bigShop();
const tab = dsvFormat('\t');
const at = dsvFormat('@');

// The faulty set: as many lines and bytes as the good one, refused with a fault list.
const FAULTS = 10000;
const refusedBytes = { ...bytes };
{
  const lines = texts['IBSPackage.txt'].split('\r\n');
  const step = Math.floor((lines.length - 1) / FAULTS);
  for (let k = 1; k <= FAULTS; k += 1) {
    const here = k * step - 1;
    const before = lines[here - 1].split('@');
    const own = lines[here].split('@');
    own[0] = before[0];
    own[2] = before[2].padEnd(own[2].length, ' '); // reads as the same key
    lines[here] = own.join('@');
  }
  refusedBytes['IBSPackage.txt'] = new TextEncoder().encode(lines.join('\r\n'));
}
const refuse = () => {
  try {
    importShop(refusedBytes);
  } catch (error) {
    return error;
  }
  throw new Error('the faulty set was imported');
};

const project = importShop(bytes);
// Every product and every package with a new price: each data line is written anew.
const changed = clone(project);
for (const row of changed.products) row.s[2] = row.c[5] = String(Number(row.s[2]) + 1);
for (const row of changed.packages) row.s[5] = row.c[5] = String(Number(row.s[5]) + 1);
// The same rows without the imported files: every line is generated.
const generated = { ...clone(project), docs: {} };

const tasks = {
  d3: () => FILES.map((name) => (isServerFile(name) ? tab : at).parseRows(texts[name])),
  importTexts: () => importShop(texts),
  importBytes: () => importShop(bytes),
  refused: refuse,
  clone: () => clone(project),
  unchanged: () => exportFiles(project),
  changed: () => exportFiles(changed),
  generated: () => exportFiles(generated),
};
const ms = await cpuMedians(tasks, ROUNDS);

// What is rendered must be what the figures claim, or they mean nothing: the
// unchanged import comes back byte for byte, the changed files differ from it on
// every data line, and the generated ones have its lines (header, rows, "end").
const lineCount = (data) => Buffer.from(data).toString('latin1').split('\r\n').length;
const out = { unchanged: exportFiles(project), changed: exportFiles(changed), generated: exportFiles(generated) };
for (const name of FILES) {
  if (Buffer.compare(Buffer.from(out.unchanged[name]), Buffer.from(bytes[name])) !== 0) throw new Error(`${name} did not round-trip`);
}
for (const name of ['CashShopProduct.txt', 'IBSProduct.txt', 'CashShopPackage.txt', 'IBSPackage.txt']) {
  const before = Buffer.from(bytes[name]).toString('latin1').split('\r\n');
  const after = Buffer.from(out.changed[name]).toString('latin1').split('\r\n');
  const same = after.filter((line, i) => line === before[i] && line !== '' && !line.startsWith('//') && line !== 'end').length;
  if (after.length !== before.length || same !== 0) throw new Error(`${name}: the changed project does not change every row`);
}
const refusal = refuse();
if (refusal.faults.length !== 500 || !refusal.moreFaults) throw new Error(`the refused import listed ${refusal.faults.length} faults`);
if (refusedBytes['IBSPackage.txt'].length !== bytes['IBSPackage.txt'].length) throw new Error('the faulty set differs in size');
for (const name of FILES) {
  if (lineCount(out.generated[name]) !== lineCount(bytes[name])) throw new Error(`${name}: generated with another line count`);
}

const total = FILES.reduce((sum, name) => sum + bytes[name].length, 0);
const mb = (n) => `${n.toFixed(2)} MB`;
console.log(`model: ${project.products.length} products, ${project.packages.length} packages, ${project.categories.length} categories; `
  + `five files ${mb(total / 1e6)} (${FILES.map((n) => `${n} ${mb(megabytes(bytes[n]))}`).join(', ')}); `
  + `project as JSON ${mb(megabytes(JSON.stringify(project)))}`);
console.log(`model: clock: ${CLOCK} of ${ROUNDS}; ms: ${Object.entries(ms).map(([k, v]) => `${k} ${v.toFixed(0)}`).join(', ')}`);
target('importShop (texts) / d3-dsv parse', ms.importTexts / ms.d3, 3);
console.log(`  ${'importShop (bytes, with decoding) / d3-dsv parse'.padEnd(58)} ${(ms.importBytes / ms.d3).toFixed(2).padStart(8)} (no target)`);
target('render + encode, unchanged import / clone', ms.unchanged / ms.clone, 1);
target('render + encode, every row changed / clone', ms.changed / ms.clone, 1);
target('render + encode, generated files / clone', ms.generated / ms.clone, 1);
target(`refused import (${FAULTS} faults, 500 listed) / good import`, ms.refused / ms.importBytes, 2);
finish('model');
