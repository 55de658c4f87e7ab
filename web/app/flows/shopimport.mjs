// The shop import: the five game files chosen loose or inside a zip archive,
// checked, shown with their counts, and opened as the new project (one undo
// step) when the user confirms. A refused import shows every fault it found.
import { FILES, importShop, readArchive, assertStorable } from '../../core.mjs';
import { baseCatalog, project as openProject } from '../session/project.mjs';
import { checksOf } from '../session/checks.mjs';
import { endActivity, showActivity } from '../session/activity.mjs';
import { leaveGuard } from '../registry.mjs';
import { esc, fmt, icon } from '../kit/markup.mjs';
import { toast, modal, closeModal } from '../kit/dialogs.mjs';
import {
  LIMITS, MSG, yieldToPage, errorsOf, warningsOf, replaceAndShowShop,
} from './common.mjs';
import { showImportRefusal } from './importrefusal.mjs';

// Accepted names compared without letter case, mapped to the name as written in FILES.
const ACCEPTED = new Map(FILES.map((name) => [name.toLowerCase(), name]));
const lastPart = (path) => String(path).split(/[\\/]/).pop();
const acceptedName = (path) => ACCEPTED.get(lastPart(path).toLowerCase());

/**
 * Collects the five game files from the user's selection. Bytes are read only
 * for candidates that are accepted, and the size bounds are tested before
 * anything is read or extracted.
 */
export async function collectShopFiles(list) {
  const chosen = new Map();
  let total = 0;
  const add = async (path, size, read) => {
    const name = acceptedName(path);
    if (!name) return;
    if (chosen.has(name)) throw new Error(`Duplicate file ${name}. Select only one language / version.`);
    if (total + size > LIMITS.shopFiles) throw new Error(MSG.shopFiles);
    const bytes = await read();
    // The real length decides, whatever size was announced before reading.
    if (total + bytes.length > LIMITS.shopFiles) throw new Error(MSG.shopFiles);
    total += bytes.length;
    chosen.set(name, bytes);
  };
  for (const file of list) {
    if (file.size > LIMITS.chosenFile) throw new Error(MSG.chosenFile);
    if (/\.zip$/i.test(file.name)) {
      await addArchive(file, add);
    } else {
      await add(file.name, file.size, async () => new Uint8Array(await file.arrayBuffer()));
    }
    await yieldToPage();
  }
  return chosen;
}

// The archive's wanted entries are inflated under the import's limit, their
// bytes counted as they come (web/core/archive.mjs); each is then added like a
// loose file.
async function addArchive(file, add) {
  const entries = await readArchive(new Uint8Array(await file.arrayBuffer()), {
    label: file.name,
    want: acceptedName,
    limit: LIMITS.shopFiles,
    maxEntries: LIMITS.archiveEntries,
    pause: yieldToPage,
  });
  for (const [name, bytes] of entries) await add(name, bytes.length, async () => bytes);
}

function importCheckedBody(files, project, issues) {
  const rows = FILES.map((name) => `<li>${icon('check', 15)}<span>${esc(name)}</span>`
    + `<span class="muted">${fmt(files.get(name)?.length ?? 0)} bytes</span></li>`).join('');
  const errors = errorsOf(issues).length;
  const warnings = warningsOf(issues).length;
  return `<ul class="check-list">${rows}</ul>`
    + `<p><b>${fmt(project.packages.length)} offers, ${fmt(project.products.length)} products and `
    + `${fmt(project.categories.length)} categories.</b></p>`
    + `<p>${fmt(errors)} configuration errors, ${fmt(warnings)} warnings. `
    + 'Import preserves values; any correction must be applied explicitly.</p>'
    + '<p class="hint">This will replace the current workspace project. Use Undo to go back; '
    + 'keep a .mvkramo copy for long-term storage.</p>';
}

export async function importShopFiles(list) {
  const chosen = [...(list || [])];
  if (!chosen.length) return;
  if (!(await leaveGuard())) return;
  showActivity('Checking files for import…');
  try {
    await yieldToPage();
    const files = await collectShopFiles(chosen);
    const current = openProject();
    const name = current.name === 'My Kramo' ? 'Moravent Kramo' : current.name;
    let project;
    try {
      project = importShop(Object.fromEntries(files), { name });
    } catch (error) {
      // A refusal lists every fault of every file: shown whole, not as a toast.
      if (!Array.isArray(error?.faults)) throw error;
      endActivity();
      await showImportRefusal(error);
      return;
    }
    // A catalog is replaced, never edited in place: the new project can share it.
    if (current.catalogOverride) project.catalogOverride = current.catalogOverride;
    project.season = current.season;
    await yieldToPage();
    // Refused here, before it is shown, if the workspace could not store it.
    assertStorable(project);
    // Checked with the catalog it will have once opened, so that the first
    // render of the opened project reuses this result.
    const issues = checksOf(project, project.catalogOverride || baseCatalog());
    await yieldToPage();
    const choice = await modal('Import checked', importCheckedBody(files, project, issues), [
      { id: 'cancel', label: 'Cancel' },
      { id: 'import-open', label: 'Open this Kramo', class: 'primary' },
    ]);
    closeModal();
    if (choice !== 'import-open') return;
    if (!(await replaceAndShowShop(project, 'Import Kramo'))) return;
    toast('All five files imported without dropping rows.');
  } finally {
    endActivity();
  }
}
