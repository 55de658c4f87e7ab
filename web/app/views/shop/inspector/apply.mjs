// Apply: the form's values become one committed change of the edited
// product and offer, after every check has passed on the project as it
// would be. That trial project is the change itself: it shares every row but
// the two edited ones with the open project, and once its checks pass it is
// committed with them. A stop leaves the project, the form and the
// unapplied state as they were and says why.
import {
  IBS_PACKAGE_COL as CK, applyPlan, finishChange, hasGiftColumn, own, updatePackage, updateProduct, validate,
  workingProject, messageOf,
} from '../../../../core.mjs';
import { commitProject, project } from '../../../session/project.mjs';
import { activeCatalog } from '../../../session/catalog.mjs';
import { checksOf } from '../../../session/checks.mjs';
import { toast } from '../../../kit/dialogs.mjs';
import { $ } from '../../../kit/markup.mjs';
import {
  applied, enteredValues, inspectorForm, isDirty, setApplyStop,
} from './draft.mjs';
import { inspected } from './panel.mjs';

export const APPLIED_TOAST = 'Changes applied to the client and server records.';

/**
 * Error-level issues of the trial that stop Apply: those that name this
 * product or this offer, and file-level errors the open project does not
 * have yet (a character the file's encoding cannot write, for example).
 */
function stoppingIssues(issues, pkg, product, catalog) {
  const before = new Set(checksOf(project(), catalog)
    .filter((issue) => issue.level === 'error' && !issue.entity).map((issue) => issue.msg));
  return issues.filter((issue) => issue.level === 'error'
    && (issue.entity === pkg.id || issue.entity === product.id || (!issue.entity && !before.has(issue.msg))));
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

/** The project with the form's values written to the edited rows; every other row is shared. */
function trialProject(plan, pkg, product) {
  const work = workingProject(project());
  updateProduct(own(work, 'products', product), plan.product);
  const offer = updatePackage(work, pkg, plan.package);
  return { next: finishChange(work), name: offer.c[CK.NAME] };
}

/** Writes the form into the project; true when nothing was pending or the change was committed. */
export function applyInspector() {
  if (!isDirty()) return true;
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
      pkg, product, bundle, base, giftColumn: hasGiftColumn(project()),
    });
    const catalog = activeCatalog();
    const { next, name } = trialProject(plan, pkg, product);
    const issues = validate(next, catalog);
    const stops = stoppingIssues(issues, pkg, product, catalog);
    if (stops.length) throw new Error(stops.map((issue) => issue.msg).join('\n'));
    commitProject(`Configure: ${name}`, next, { checks: issues, catalog });
  } catch (error) {
    showStop(messageOf(error));
    return false;
  }
  const note = plan.notes.join(' ');
  applied(project(), pkg, product, note);
  toast(note ? `${APPLIED_TOAST} ${note}` : APPLIED_TOAST, note ? 'warning' : undefined);
  return true;
}
