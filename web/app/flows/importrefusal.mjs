// The refusal of a shop import: every fault the import found, grouped by
// file with the count of each, and a plain-text report to keep beside the
// files while correcting them. The open project is not touched.
import { FAULT_LIMIT, faultMessage, faultReport, groupFaults } from '../../core.mjs';
import { esc, fmt, icon } from '../kit/markup.mjs';
import { modal, closeModal } from '../kit/dialogs.mjs';
import { download } from './common.mjs';

const plural = (n, one, many) => `${fmt(n)} ${n === 1 ? one : many}`;

/** File name of the report: the date (UTC) tells two reports apart. */
export const reportName = () => `Kramo_import_faults_${new Date().toISOString().slice(0, 10)}.txt`;

function faultItem(fault) {
  const where = `<span class="fault-line mono">${fault.line > 0 ? `Line ${fmt(fault.line)}` : 'File'}</span>`;
  const text = fault.text ? `<code class="fault-text">${esc(fault.text)}</code>` : '';
  return `<li>${where}<span class="fault-message">${esc(faultMessage(fault))}</span>${text}</li>`;
}

function refusalBody(error) {
  const groups = groupFaults(error.faults);
  const total = error.faults.length;
  const summary = `${plural(total, 'fault', 'faults')} in ${plural(groups.length, 'file', 'files')}`
    + (error.moreFaults ? `: the import stopped looking after the first ${fmt(FAULT_LIMIT)}, so more may follow` : '');
  const sections = groups.map(({ file, faults }, i) => `<section class="fault-group" aria-labelledby="fault-file-${i}">`
    + `<h3 id="fault-file-${i}">${esc(file || 'All files')} <span class="pill red">${plural(faults.length, 'fault', 'faults')}</span></h3>`
    + `<ol class="fault-list">${faults.map(faultItem).join('')}</ol></section>`).join('');
  return `<div class="banner danger" role="alert">${icon('alert')} <b>${esc(summary)}.</b> `
    + 'Nothing was imported; the open project is unchanged.</div>'
    // The report starts with the same fault, so both say first what stopped the import.
    + `<p class="first-fault"><b>First fault:</b> ${esc(error.message)}</p>`
    + '<p>Correct these lines in your files, then import all five files again. '
    + 'The report lists the same faults as text to keep beside the files.</p>'
    // The list scrolls on its own, so it takes the focus for keyboard scrolling.
    + `<div class="fault-groups" role="region" tabindex="0" aria-label="Faults by file">${sections}</div>`;
}

/** Shows the faults of a refused import until the user closes the dialog. */
export async function showImportRefusal(error) {
  const pending = modal('Import refused', refusalBody(error), [
    { id: 'import-report', label: 'Download report' },
    { id: 'close', label: 'Close', class: 'primary' },
  ], true);
  // The report button downloads and leaves the dialog open, so the list stays in view.
  const report = document.querySelector('#dialog [data-dialog="import-report"]');
  report?.addEventListener('click', (event) => {
    event.stopPropagation();
    download(faultReport(error), reportName(), 'text/plain;charset=utf-8');
  });
  const choice = await pending;
  if (choice !== null) closeModal();
}
