// The Validation view: every issue of the structural checks of the last
// render, whether errors block the export, and the jump from an issue to the
// offer, product or category it names.
import { productUsage } from '../../../core.mjs';
import { state } from '../../session/state.mjs';
import { hasDirtyGuard } from '../../session/history.mjs';
import { head, btn, icon, esc, fmt } from '../../kit/markup.mjs';
import { toast } from '../../kit/dialogs.mjs';
import {
  registerView, render, open, canOpen,
} from '../../registry.mjs';

const UNUSED_PRODUCT = 'Unused product: preserved in the files. View the preview or correct the source before importing.';

function issueEntry(issue, index) {
  const error = issue.level === 'error';
  return `<button type="button" class="issue${error ? '' : ' warning'}" data-action="issue" data-index="${index}">`
    + icon(error ? 'alert' : 'check')
    + `<b>${error ? 'ERROR' : 'WARNING'}</b>`
    + `<span class="issue-text">${esc(issue.msg)}</span>`
    + (issue.entity ? icon('arrow', 16) : '')
    + '</button>';
}

export function renderChecks() {
  const issues = state.checkedIssues || [];
  const errors = issues.filter((issue) => issue.level === 'error').length;
  const warnings = issues.filter((issue) => issue.level === 'warning').length;
  const summary = errors
    ? `<div class="banner danger" role="alert">${icon('alert')} <b>${errors} errors block export</b>`
    : `<div class="banner success">${icon('check')} <b>Structure ready for export</b>`;
  const results = issues.length
    ? `<div class="issues">${issues.map(issueEntry).join('')}</div>`
    : '<div class="empty"><h3>No structural issues detected.</h3>'
      + '<p class="muted">Export to a separate folder and check delivery on a test server.</p></div>';
  return head('PRE-EXPORT CHECK', 'Client + server validation',
    'IDs, references, options, limits, prices, currency codes and encoding.', btn('Check again', 'recheck'))
    + `${summary}<br>${warnings} warnings. File validation does not replace a purchase and relog test in the game.</div>`
    + '<section class="panel">'
    + `<div class="panel-head"><h3>Validation results</h3><span class="pill">${fmt(issues.length)}</span></div>`
    + `<div class="panel-body">${results}</div>`
    + '</section>'
    + '<div class="banner closing-note"><b>What this editor does not assume:</b> editing text cannot enable custom '
    + 'bonuses, Errtel Rank or options absent from the GameServer schema. Unknown file formats are not guessed '
    + 'or repaired automatically, and imported IDs are not renumbered.</div>';
}

/** Without the Shop view there is no row to open: point at the issue itself. */
function showIssueEntry(index) {
  const entry = document.querySelector(`[data-action="issue"][data-index="${index}"]`);
  if (!entry) return;
  document.querySelectorAll('.issue.selected').forEach((other) => other.classList.remove('selected'));
  entry.classList.add('selected');
  entry.scrollIntoView({ block: 'center' });
  entry.focus();
}

/** Opens an offer in the Shop view; false when the user kept unapplied changes. */
async function openOffer(packageId, index) {
  if (!(await hasDirtyGuard())) return false;
  if (!canOpen('offer')) {
    showIssueEntry(index);
    return false;
  }
  await open('offer', packageId);
  return state.packageId === packageId;
}

export async function jumpIssue(index) {
  const issue = (state.checkedIssues || [])[index];
  // The checks name a row by its internal ID; a row object is accepted as well.
  const entity = issue?.entity;
  const id = typeof entity === 'string' ? entity : entity?.id;
  if (!id) return;
  const p = state.p;
  const pkg = p.packages.find((row) => row.id === id);
  if (pkg) {
    await openOffer(pkg.id, index);
    return;
  }
  const product = p.products.find((row) => row.id === id);
  if (product) {
    const [first] = productUsage(p, product);
    if (first) {
      if (await openOffer(first.id, index)) {
        state.productId = product.id;
        render();
      }
      return;
    }
  } else if (p.categories.some((row) => row.id === id)) {
    try {
      await open('categories');
    } catch (error) {
      toast(error?.message || String(error), 'error');
    }
    return;
  }
  toast(UNUSED_PRODUCT, 'warning');
}

registerView({
  key: 'check',
  title: 'Validation',
  icon: 'check',
  render: renderChecks,
  actions: {
    recheck: () => {
      render();
      toast('Validation updated.');
    },
    issue: (event, element) => jumpIssue(Number(element.dataset.index)),
  },
});
