// The export of the five game files: checked first, warnings acknowledged,
// then written by the host into a new verified folder or built into a zip
// archive in the page, always after the workspace itself is stored.
import {
  FILES, MAKER_URL, isServerFile, exportFiles, assertExportable, toB64, projectJSON, profileText,
} from '../../core.mjs';
import { project } from '../session/project.mjs';
import { activeCatalog } from '../session/catalog.mjs';
import { checksOf } from '../session/checks.mjs';
import { api, saveNow } from '../session/saving.mjs';
import { endActivity, showActivity } from '../session/activity.mjs';
import { esc, fmt, icon } from '../kit/markup.mjs';
import { toast, modal, closeModal } from '../kit/dialogs.mjs';
import { applyPendingInput, showView } from '../registry.mjs';
import {
  LIMITS, MSG, yieldToPage, errorsOf, warningsOf, exportPath, bytesOf, safeName, download,
} from './common.mjs';

const APP_TITLE = 'Moravent Kramo Studio 1.2 English';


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
async function buildExportZip(files, exported) {
  const zip = new globalThis.JSZip();
  const digests = {};
  for (const name of FILES) {
    const bytes = bytesOf(files, name);
    zip.file(exportPath(name), bytes, { createFolders: false });
    digests[exportPath(name)] = await sha256Hex(bytes);
  }
  zip.file('Project.mvkramo', projectJSON(exported), { createFolders: false });
  const manifest = { app: APP_TITLE, createdAt: new Date().toISOString(), profile: profileText(exported), files: digests };
  zip.file('manifest.json', JSON.stringify(manifest, null, 2), { createFolders: false });
  zip.file('READ_ME.txt', README_TEXT, { createFolders: false });
  let shown = -1;
  return zip.generateAsync({ type: 'blob', compression: 'DEFLATE', mimeType: 'application/zip' }, (meta) => {
    const percent = Math.floor(meta.percent);
    if (percent !== shown) showActivity(`Building ZIP archive… ${(shown = percent)}%`);
  });
}

const zipName = (exported) => `${safeName(exported.name)}_Kramo_${new Date().toISOString().slice(0, 10)}.zip`;

async function exportToFolder(files, exported) {
  showActivity('Writing and verifying the export…');
  // The profile names the package layout of the files; the host writes it into the manifest.
  const body = {
    name: exported.name, project: exported, files: {}, profile: profileText(exported),
  };
  for (const name of FILES) {
    body.files[name] = toB64(bytesOf(files, name));
    await yieldToPage();
  }
  const reply = await api('export', body);
  endActivity();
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
  if (!(await applyPendingInput())) return;
  const issues = checksOf(project(), activeCatalog());
  const errors = errorsOf(issues);
  if (errors.length) {
    showView('check');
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

  // The dialog was open for a while: check the project as it is now. It is
  // replaced, never edited in place, so this object is what gets exported.
  const copy = project();
  if (errorsOf(checksOf(copy, activeCatalog())).length) {
    showView('check');
    throw new Error(MSG.changed);
  }
  try {
    showActivity('Preparing the export…');
    await yieldToPage();
    const files = assertExportable(exportFiles(copy));
    // The workspace must be stored and healthy before anything leaves the page.
    await saveNow();
    if (choice === 'export-folder') {
      await exportToFolder(files, copy);
    } else {
      download(await buildExportZip(files, copy), zipName(copy), 'application/zip');
      toast('The complete ZIP archive has been generated.');
    }
  } finally {
    endActivity();
  }
}
