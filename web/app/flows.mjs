// File flows: everything that moves a whole project or the five game files in
// or out of the page. Downloads, the .mvkramo project file, the shop import
// (loose files or a zip archive), a new project, the export (host folder or
// zip archive) and the restore of the workspace backup.
//
// Every replacement of the project goes through changeProject, so it is one
// undo step; failures are thrown with a message meant for the user and shown
// by the caller as an error toast.
import {
  state, api, status, saveNow, changeProject, render, toast, modal, closeModal,
  confirm, hasDirtyGuard, applyInspector, refreshCatalog, esc, fmt, icon, field, selectField,
} from '../app.mjs';
import {
  FILES, MAKER_URL, isServerFile, importShop, exportFiles, validate, toB64,
  projectJSON, fromJSON, newProject, assertProject, clone,
} from '../core.mjs';

const MiB = 1024 * 1024;
export const LIMITS = Object.freeze({
  chosenFile: 256 * MiB,     // one loose file or archive of a shop import
  shopFiles: 48 * MiB,       // accepted game files of one import, together
  archiveEntries: 5,         // matching entries in one archive
  projectFile: 33554432,     // a .mvkramo file to open
  listedWarnings: 60,        // warnings spelled out in the export dialog
});

const MSG = Object.freeze({
  chosenFile: 'The archive exceeds 256 MB. Select the five TXT files directly.',
  shopFiles: 'The TXT files exceed the 48 MB limit.',
  archiveData: 'The archive contains too much decompressed data.',
  archiveSets: 'The archive contains multiple sets of the five files. Select the required set directly.',
  projectFile: 'The project exceeds 32 MB.',
  nameRequired: 'A project name is required.',
  changed: 'The project changed. Validate it again before exporting.',
});

const APP_TITLE = 'Moravent Kramo Studio 1.2 English';
const PROFILE = 'MUDevs TXT 19/28 + IBS 17/27/7';

// ---------------------------------------------------------------- helpers

/**
 * Lets the browser paint (the status bar above all) and handle input between
 * long steps: after the next frame, or after 50 ms where no frame comes
 * (a hidden window gets no animation frames).
 */
const yieldToPage = () => new Promise((resolve) => {
  requestAnimationFrame(() => setTimeout(resolve, 0));
  setTimeout(resolve, 50);
});

const errorsOf = (issues) => issues.filter((issue) => issue.level === 'error');
const warningsOf = (issues) => issues.filter((issue) => issue.level === 'warning');

/** Path of a game file inside an export: server files under Server/, client files under Client/. */
export const exportPath = (name) => (isServerFile(name) ? 'Server/' : 'Client/') + name;

/** The bytes that exportFiles (file name -> bytes) gives for one file. */
export function bytesOf(files, name) {
  const bytes = files?.[name];
  if (!(bytes instanceof Uint8Array)) throw new Error(`${name}: the export produced no data.`);
  return bytes;
}

/**
 * File name part made from a project name: every code point other than a
 * letter or digit of any script, a blank, ".", "_" or "-" becomes one "_";
 * cut to 80 UTF-16 units without leaving half a surrogate pair behind.
 */
export function safeName(name) {
  let out = String(name ?? '').replace(/[^\p{L}\p{N} ._-]/gu, '_').slice(0, 80);
  if (/[\uD800-\uDBFF]$/.test(out)) out = out.slice(0, -1);
  return out || 'Moravent-Kramo';
}

/**
 * Replaces the project as one undo step and shows the Shop view. The view is
 * chosen before the replacement so that its one render draws the Shop view:
 * a render runs every check on the whole project, which takes seconds on a
 * shop at the size limits. A refusal leaves the view as it was.
 */
async function replaceAndShowShop(project, label) {
  const previous = state.view;
  state.view = 'store';
  let replaced = false;
  try {
    replaced = await changeProject(project, label);
  } finally {
    if (!replaced) state.view = previous;
  }
  return replaced;
}

// ---------------------------------------------------------------- download

export function download(data, name, type = 'application/octet-stream') {
  const url = URL.createObjectURL(new Blob([data], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

export async function saveProjectDownload() {
  if (!(await applyInspector())) return;
  try {
    await saveNow();
  } catch {
    toast('Autosave failed. The .mvkramo copy will be downloaded separately.', 'warning');
  }
  download(projectJSON(state.p), safeName(state.p.name) + '.mvkramo', 'application/json;charset=utf-8');
  toast('The editable .mvkramo copy has been sent to your downloads.');
}

// ---------------------------------------------------------------- shop import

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

async function addArchive(file, add) {
  const zip = await globalThis.JSZip.loadAsync(await file.arrayBuffer());
  const entries = Object.values(zip.files).filter((entry) => !entry.dir && acceptedName(entry.name));
  if (entries.length > LIMITS.archiveEntries) throw new Error(MSG.archiveSets);
  // JSZip keeps the sizes declared by the archive's central directory only in
  // this internal record; there is no public accessor for them.
  const declared = (entry) => Number(entry._data?.uncompressedSize) || 0;
  if (entries.reduce((sum, entry) => sum + declared(entry), 0) > LIMITS.shopFiles) {
    throw new Error(MSG.archiveData);
  }
  for (const entry of entries) {
    await add(entry.name, declared(entry), () => entry.async('uint8array'));
    await yieldToPage();
  }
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
  if (!(await hasDirtyGuard())) return;
  status('Checking files for import…', 'busy');
  try {
    await yieldToPage();
    const files = await collectShopFiles(chosen);
    const current = state.p;
    const name = current.name === 'My Kramo' ? 'Moravent Kramo' : current.name;
    const project = importShop(Object.fromEntries(files), { name });
    if (current.catalogOverride) project.catalogOverride = clone(current.catalogOverride);
    project.season = current.season;
    const issues = validate(project, state.catalog);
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
    status();
  }
}

// ---------------------------------------------------------------- project file and new project

export async function importProjectFile(file) {
  if (!file) return;
  if (file.size > LIMITS.projectFile) throw new Error(MSG.projectFile);
  const project = fromJSON(await file.text());
  const question = `Open “${project.name}” with ${project.packages.length} offers? `
    + 'The current project remains available through Undo.';
  if (!(await confirm('Open project', question, 'Open'))) return;
  if (!(await replaceAndShowShop(project, 'Open .mvkramo project'))) return;
  toast('Project opened.');
}

const newProjectBody = () => '<p>Start an empty shop using the MUDevs TXT profile. '
  + 'Save your current project as .mvkramo before starting over.</p>'
  + '<div class="fields two">'
  + field('new-project-name', 'Project name', 'Moravent Kramo', 'text', { maxlength: 90 })
  + selectField('new-project-season', 'Season', [['20', '20'], ['21', '21']], '21')
  + '</div>';

export async function newProjectDialog() {
  if (!(await hasDirtyGuard())) return;
  const choice = await modal('New project', newProjectBody(), [
    { id: 'cancel', label: 'Cancel' },
    { id: 'new-project-create', label: 'Create project', class: 'primary' },
  ]);
  if (choice !== 'new-project-create') {
    closeModal();
    return;
  }
  const dialog = document.getElementById('dialog');
  const name = dialog.querySelector('[name="new-project-name"]').value.trim();
  const season = dialog.querySelector('[name="new-project-season"]').value;
  closeModal();
  if (!name) throw new Error(MSG.nameRequired);
  await replaceAndShowShop(newProject(name, season), 'New project');
}

// ---------------------------------------------------------------- export

function exportDialogBody(warnings) {
  const files = FILES.map((name) => `<li>${icon('check', 15)}<span>${esc(name)}</span>`
    + `<span class="pill ${isServerFile(name) ? 'gold' : 'blue'}">${isServerFile(name) ? 'Server' : 'Client'}</span></li>`).join('');
  let review = '';
  if (warnings.length) {
    const listed = warnings.slice(0, LIMITS.listedWarnings).map((w) => `<li>${esc(w.msg)}</li>`).join('');
    const more = warnings.length > LIMITS.listedWarnings ? '<p class="hint">See the full list under Validation.</p>' : '';
    review = `<details open class="export-warnings"><summary>${fmt(warnings.length)} warnings to review</summary>`
      + `<ul>${listed}</ul>${more}</details>`
      + '<label class="check-row"><input type="checkbox" id="export-ack"> '
      + 'I have reviewed the warnings and will test this export in the game.</label>';
  }
  return '<p>A complete set of files will be generated. Local export creates a <b>new folder</b> '
    + 'and verifies every file by reading it back. Live GameServer and client files are not changed.</p>'
    + `<ul class="check-list">${files}</ul>${review}`;
}

/** With warnings, both export buttons follow the acknowledgement checkbox. */
function bindAcknowledgement() {
  const dialog = document.getElementById('dialog');
  const ack = dialog?.querySelector('#export-ack');
  if (!ack) return;
  const buttons = dialog.querySelectorAll('[data-dialog="export-zip"], [data-dialog="export-folder"]');
  const sync = () => buttons.forEach((button) => { button.disabled = !ack.checked; });
  ack.addEventListener('change', sync);
  sync();
}

async function sha256Hex(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

export const README_TEXT = [
  `Moravent Kramo Studio — ${MAKER_URL}`,
  'Back up your live game files. Test this complete export before publishing.',
  'Server: CashShopProduct.txt and CashShopPackage.txt',
  'Client: IBSProduct.txt, IBSPackage.txt and IBSCategory.txt',
  'Use matching files from the same export. Your build may require its own client packaging/encryption step.',
].map((line) => line + '\r\n').join('');

/** The "Download ZIP" archive: five game files, the project, the manifest and the note. */
async function buildExportZip(files, project) {
  const zip = new globalThis.JSZip();
  const digests = {};
  for (const name of FILES) {
    const bytes = bytesOf(files, name);
    zip.file(exportPath(name), bytes, { createFolders: false });
    digests[exportPath(name)] = await sha256Hex(bytes);
  }
  zip.file('Project.mvkramo', projectJSON(project), { createFolders: false });
  const manifest = { app: APP_TITLE, createdAt: new Date().toISOString(), profile: PROFILE, files: digests };
  zip.file('manifest.json', JSON.stringify(manifest, null, 2), { createFolders: false });
  zip.file('READ_ME.txt', README_TEXT, { createFolders: false });
  let shown = -1;
  return zip.generateAsync({ type: 'blob', compression: 'DEFLATE', mimeType: 'application/zip' }, (meta) => {
    const percent = Math.floor(meta.percent);
    if (percent !== shown) status(`Building ZIP archive… ${(shown = percent)}%`, 'busy');
  });
}

const zipName = (project) => `${safeName(project.name)}_Kramo_${new Date().toISOString().slice(0, 10)}.zip`;

async function exportToFolder(files, project) {
  status('Writing and verifying the export…', 'busy');
  const body = { name: project.name, project, files: {} };
  for (const name of FILES) {
    body.files[name] = toB64(bytesOf(files, name));
    await yieldToPage();
  }
  const reply = await api('export', body);
  status();
  const choice = await modal('Export created and verified',
    `<div class="banner success">${icon('check')} <b>5 TXT files + project + SHA-256 manifest</b><br>`
    + 'Every file was read back and compared after writing.</div>'
    + `<div class="code-strip mono" id="export-path">${esc(reply.path)}</div>`
    + '<p>Back up your game files and use a test environment first. '
    + 'Update the client and server with matching files from the same export.</p>',
    [{ id: 'export-done', label: 'Close' }, { id: 'export-open-folder', label: 'Open folder', class: 'primary' }]);
  closeModal();
  // The export is complete whatever happens to the folder window.
  toast('Export complete. Previous exports were not overwritten.');
  if (choice === 'export-open-folder') await api('open-exports', {});
}

export async function requestExport() {
  if (!(await applyInspector())) return;
  const issues = validate(state.p, state.catalog);
  const errors = errorsOf(issues);
  if (errors.length) {
    state.view = 'check';
    render();
    toast(`Export blocked: resolve ${errors.length} errors.`, 'error');
    return;
  }
  const warnings = warningsOf(issues);
  const pending = modal('Export client + server', exportDialogBody(warnings), [
    { id: 'cancel', label: 'Cancel' },
    { id: 'export-zip', label: 'Download ZIP', disabled: warnings.length > 0 },
    { id: 'export-folder', label: 'Export to local folder', class: 'primary', disabled: warnings.length > 0 },
  ], true);
  bindAcknowledgement();
  const choice = await pending;
  closeModal();
  if (choice !== 'export-zip' && choice !== 'export-folder') return;

  // The dialog was open for a while: check the project as it is now, on a copy.
  const copy = clone(state.p);
  if (errorsOf(validate(copy, state.catalog)).length) {
    state.view = 'check';
    render();
    throw new Error(MSG.changed);
  }
  try {
    status('Preparing the export…', 'busy');
    await yieldToPage();
    const files = exportFiles(copy);
    // The workspace must be stored and healthy before anything leaves the page.
    await saveNow();
    if (choice === 'export-folder') {
      await exportToFolder(files, copy);
    } else {
      download(await buildExportZip(files, copy), zipName(copy), 'application/zip');
      toast('The complete ZIP archive has been generated.');
    }
  } finally {
    status();
  }
}

// ---------------------------------------------------------------- restore

/** Waits until the autosave chain is quiet, including steps queued while waiting. */
async function settleSaves() {
  let chain;
  do {
    chain = state.saving;
    await Promise.resolve(chain).catch(() => {});
  } while (chain !== state.saving);
}

export async function restoreBackup() {
  const question = 'Replace the workspace with the previously saved version? '
    + 'Download the current project first to keep a copy.';
  if (!(await confirm('Restore backup', question, 'Restore'))) return;
  clearTimeout(state.saveTimer);
  state.saveTimer = null;
  await settleSaves();
  const reply = await api('restore', {});
  const project = assertProject(reply.project);
  state.p = project;
  state.revision = reply.revision;
  state.stateBroken = false;
  state.dirty = false;
  state.draft = null;
  state.saveError = '';
  state.packageId = '';
  state.productId = '';
  state.past = [];
  state.future = [];
  state.generation += 1;
  state.savedGeneration = state.generation; // the restored state is already stored
  refreshCatalog();
  render();
  toast('Backup restored.');
}

// ---------------------------------------------------------------- wiring

const openInput = (id) => () => document.getElementById(id)?.click();

export const views = {};

export const actions = {
  'open-project': openInput('project-file'),
  'import-shop': openInput('shop-files'),
  import: openInput('shop-files'),
  'save-project': () => saveProjectDownload(),
  export: () => requestExport(),
  'new-project': () => newProjectDialog(),
};
