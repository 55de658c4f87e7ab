// Structural checks on the largest shop the file profile allows. The client
// runs `validate` on every render, so it is measured against the one thing a
// commit must do anyway: `clone` the project. Figures are ratios to a clone of
// the same project measured in this run, so they hold on any machine.
//
//   node bench/checks.mjs [rounds]
import { readFileSync, existsSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { bigShop } from './lib/bigshop.mjs';
import { assertProject, clone } from '../web/core/project.mjs';
import { importShop } from '../web/core/shopimport.mjs';
import { updatePackage } from '../web/core/offers.mjs';
import { validate } from '../web/core/checks.mjs';

const rounds = Math.max(3, Number(process.argv[2]) || 7);

const builtIn = new URL('../web/catalog.json', import.meta.url);
const fixture = new URL('../tests/fixtures/rules/catalog.json', import.meta.url);
const catalogUrl = existsSync(builtIn) ? builtIn : fixture;
const catalog = JSON.parse(readFileSync(catalogUrl, 'utf8'));

const p = importShop(bigShop(), { name: 'Benchmark shop' });

function time(fn) {
  const start = performance.now();
  fn();
  return performance.now() - start;
}

const median = (list) => list.slice().sort((a, b) => a - b)[Math.floor(list.length / 2)];

let edits = 0;
const cases = {
  clone: () => clone(p),
  validate: () => validate(p, catalog),
  // One committed edit as the client makes it: copy, change, test, check.
  'edit cycle': () => {
    const q = clone(p);
    edits += 1;
    updatePackage(q, q.packages[edits % q.packages.length], { price: 100 + edits });
    assertProject(q);
    validate(q, catalog);
  },
};

// Warm up every case once, then interleave the rounds so that drift of the
// machine affects all cases alike.
const issues = validate(p, catalog);
for (const fn of Object.values(cases)) fn();
const samples = Object.fromEntries(Object.keys(cases).map((k) => [k, []]));
for (let r = 0; r < rounds; r += 1) {
  for (const [name, fn] of Object.entries(cases)) samples[name].push(time(fn));
}
const ms = Object.fromEntries(Object.entries(samples).map(([k, v]) => [k, median(v)]));

const errors = issues.filter((i) => i.level === 'error').length;
console.log(`checks benchmark: ${p.products.length} products, ${p.packages.length} packages, ${p.categories.length} categories; catalog ${catalogUrl.pathname.split('/').slice(-2).join('/')} (${catalog.items.length} items); ${issues.length} issues (${errors} errors); median of ${rounds} rounds`);
console.log(`  baseline clone          ${ms.clone.toFixed(1)} ms = 1.00x`);
for (const [name, target] of [['validate', 1], ['edit cycle', 4]]) {
  const ratio = ms[name] / ms.clone;
  const verdict = ratio <= target ? 'ok' : 'OVER TARGET';
  console.log(`  ${name.padEnd(22)}  ${(ratio).toFixed(2)}x clone (target <= ${target}x) ${verdict}`);
}
