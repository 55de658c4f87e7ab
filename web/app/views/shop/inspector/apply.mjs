// Apply: the form's values become one committed change of the edited
// product and offer, after every check has passed on a copy. A stop leaves
// the project, the form and the unapplied state as they were and says why.
import {
  IBS_PACKAGE_COL as CK, applyPlan, clone, hasGiftColumn, updatePackage, updateProduct, validate,
} from '../../../../core.mjs';
import { state } from '../../../session/state.mjs';
import { commit } from '../../../session/history.mjs';
import { adoptChecks, checksOf } from '../../../session/checks.mjs';
import { toast } from '../../../kit/dialogs.mjs';
import { $ } from '../../../kit/markup.mjs';
import {
  enteredValues, inspectorForm, setApplyStop, setAppliedNote,
} from './draft.mjs';
import { inspected } from './panel.mjs';

export const APPLIED_TOAST = 'Changes applied to the client and server records.';

/**
 * A copy of the project for trying the change: its own copies of the edited
 * product and package rows, every other row shared with the open project.
 * The offer and product operations write only the rows they are given.
 */
function trialCopy(p, pkg, product) {
  const pkgCopy = clone(pkg);
  const productCopy = clone(product);
  return {
    project: {
      ...p,
      products: p.products.map((row) => (row === product ? productCopy : row)),
      packages: p.packages.map((row) => (row === pkg ? pkgCopy : row)),
    },
    pkgCopy,
    productCopy,
  };
}

/**
 * Error-level issues of the tried copy that stop Apply: those that name this
 * product or this offer, and file-level errors the open project does not
 * have yet (a character the file's encoding cannot write, for example).
 */
function stoppingIssues(issues, pkg, product) {
  const before = new Set(checksOf(state.p, state.catalog)
    .filter((issue) => issue.level === 'error' && !issue.entity).map((issue) => issue.msg));
  return issues.filter((issue) => issue.level === 'error'
    && (issue.entity === pkg.id || issue.entity === product.id || (!issue.entity && !before.has(issue.msg))));
}

/** Puts a row in the place of the row with its internal id. */
function replaceRow(rows, row) {
  const at = rows.findIndex((other) => other.id === row.id);
  if (at < 0) throw new Error('The offer changed meanwhile. Select it again.');
  rows[at] = row;
}

function showStop(message) {
  setApplyStop(message);
  const box = $('#inspector-apply-error');
  if (box) {
    box.textContent = message;
    box.hidden = false;
    box.scrollIntoView({ block: 'nearest' });
  }
  toast(message, 'error');
}

/** Writes the form into the project; true when nothing was pending or the change was committed. */
export function applyInspector() {
  if (!state.dirty) return true;
  const form = inspectorForm();
  const { pkg, product, bundle, base } = inspected();
  if (!form || !pkg || !product) return false;
  // The browser points at a field outside its bounds and says why; it can
  // only do so at a field the user can see, so a folded block that holds one
  // opens first (a stored value out of bounds fails there unseen otherwise).
  if (!form.checkValidity()) {
    for (const control of form.querySelectorAll(':invalid')) {
      const block = control.closest('details');
      if (block) block.open = true;
    }
    form.reportValidity();
    return false;
  }
  let plan;
  try {
    plan = applyPlan(enteredValues(), {
      pkg, product, bundle, base, giftColumn: hasGiftColumn(state.p),
    });
    const trial = trialCopy(state.p, pkg, product);
    updateProduct(trial.productCopy, plan.product);
    updatePackage(trial.project, trial.pkgCopy, plan.package);
    const issues = validate(trial.project, state.catalog);
    const stops = stoppingIssues(issues, pkg, product);
    if (stops.length) throw new Error(stops.map((issue) => issue.msg).join('\n'));

    commit(`Configure: ${trial.pkgCopy.c[CK.NAME]}`, (p) => {
      replaceRow(p.products, clone(trial.productCopy));
      replaceRow(p.packages, clone(trial.pkgCopy));
    });
    // The committed project holds the rows just checked: its checks are theirs.
    adoptChecks(state.p, state.catalog, issues);
  } catch (error) {
    showStop(error?.message || String(error));
    return false;
  }
  setApplyStop('');
  state.draft = null;
  const note = plan.notes.join(' ');
  setAppliedNote(state.p, pkg, product, note);
  toast(note ? `${APPLIED_TOAST} ${note}` : APPLIED_TOAST, note ? 'warning' : undefined);
  return true;
}
