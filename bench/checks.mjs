// Structural checks and one committed edit on the largest shop the file profile
// allows, against one `clone` of the same project (clock and targets:
// lib/measure.mjs):
//   validate    / clone   target <= 1   the checks run once per project the client shows
//   edit cycle  / clone   target <= 4   one edit as the client makes and stores it
//
// The edit cycle is the client's own session code (web/app/session): `commit` makes
// the new project from a working project that copies only the rows the change
// writes (sharing every other row and list with the project before), tests it with
// `assertProject`, stamps `updatedAt` and the audit entry and puts the old project on
// the history as it is; its listener then schedules the save and draws, which takes
// the checks of the new project (once per project object); the save sends that same
// object, with no further copy: `api` turns {revision, project} into the request
// text. Only the host is left out (its own benchmark times it): `fetch` here takes
// the request text and answers at once. The inspector's Apply takes the same path
// with its checks moved ahead of the commit: it checks the project it will commit
// and hands those issues to the commit, so it too checks once per edit (timed in
// the page by shop-view.mjs).
//
//   node bench/checks.mjs [rounds]
import { readFileSync, existsSync } from 'node:fs';
import { bigShop } from './lib/bigshop.mjs';
import { clone } from '../web/core/project.mjs';
import { importShop } from '../web/core/shopimport.mjs';
import { updatePackage } from '../web/core/offers.mjs';
import { validate } from '../web/core/checks.mjs';
import { commit, onProjectChange, project, startProject } from '../web/app/session/project.mjs';
import { currentIssues } from '../web/app/session/checks.mjs';
import {
  saveNow, saveState, scheduleSave, startSaving,
} from '../web/app/session/saving.mjs';
import { CLOCK, cpuMedians, finish, megabytes, target } from './lib/measure.mjs';

const rounds = Math.max(3, Number(process.argv[2]) || 7);

const builtIn = new URL('../web/catalog.json', import.meta.url);
const fixture = new URL('../tests/fixtures/rules/catalog.json', import.meta.url);
const catalogUrl = existsSync(builtIn) ? builtIn : fixture;
const catalog = JSON.parse(readFileSync(catalogUrl, 'utf8'));

const p = importShop(bigShop(), { name: 'Benchmark shop' });

// The client as the shell sets it up, with the host's reply stood in for.
startProject(p, catalog);
startSaving({ revision: 1, stored: true });
let sent = null;
globalThis.fetch = async (path, init) => {
  sent = { path, body: init.body };
  const revision = saveState().revision + 1;
  return { ok: true, json: async () => ({ path: 'workspace.json', revision, sha256: '' }) };
};
onProjectChange(() => {
  scheduleSave();
  currentIssues();
});

let edits = 0;
const cases = {
  clone: () => clone(p),
  validate: () => validate(p, catalog),
  'edit cycle': async () => {
    edits += 1;
    const price = 100 + edits;
    commit('Offer price', (next) => updatePackage(next, next.packages[edits % next.packages.length], { price }));
    await saveNow();
  },
};
const ms = await cpuMedians(cases, rounds);

// The cycle must have done what it claims: the edit stored, sent and checked.
const stored = JSON.parse(sent.body);
if (sent.path !== 'api/autosave' || stored.project.packages[edits % p.packages.length].s[5] !== String(100 + edits)
    || currentIssues() !== currentIssues() || saveState().pending || project().packages.length !== p.packages.length) {
  throw new Error('the edit cycle did not commit, check and save the edit');
}

const issues = validate(p, catalog);
const errors = issues.filter((i) => i.level === 'error').length;
console.log(`checks benchmark: ${p.products.length} products, ${p.packages.length} packages, ${p.categories.length} categories; `
  + `catalog ${catalogUrl.pathname.split('/').slice(-2).join('/')} (${catalog.items.length} items); ${issues.length} issues (${errors} errors); `
  + `autosave request ${megabytes(sent.body).toFixed(2)} MB`);
console.log(`checks: clock: ${CLOCK} of ${rounds}; ms: ${Object.entries(ms).map(([k, v]) => `${k} ${v.toFixed(0)}`).join(', ')}`);
target('validate / clone', ms.validate / ms.clone, 1);
target('edit cycle (commit, checks, save request) / clone', ms['edit cycle'] / ms.clone, 4);
finish('checks');
