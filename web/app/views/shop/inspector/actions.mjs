// The inspector's actions: changes of the selected offer (duplicate, delete,
// variants, bundle components, option reset), each one confirmed where it
// removes something and guarded against losing unapplied input; and the
// form shortcuts, which change the form only.
import {
  DAY, IBS_PACKAGE_COL as CK, IBS_PRODUCT_COL as CP, NO_SLOT, OPEN_SLOT, PRODUCT_COL as P, SOCKET_NAMES,
  addVariant, assertRemovableComponent, assertRemovableVariant, deleteOffer as dropOffer, duplicatePackage,
  readNumber, removeComponent as dropComponent, removeVariant as dropVariant, resetOptions as clearOptions,
} from '../../../../core.mjs';
import { commit, project } from '../../../session/project.mjs';
import {
  selectOffer, selectProduct, selectedProductId, setBundleTarget,
} from '../../../session/selection.mjs';
import { confirm } from '../../../kit/dialogs.mjs';
import { leaveGuard, navigate, render } from '../../../registry.mjs';
import { inspected } from './panel.mjs';
import { inspectorForm } from './draft.mjs';
import { formChanged } from './delivery.mjs';

const SEED_QUESTION = 'Changing the slot count resets seed codes to 254. Continue?';

const offerName = (pkg) => pkg.c[CK.NAME];
const productName = (product) => product.c[CP.NAME];
const byId = (rows, id) => rows.find((row) => row.id === id);

/** The shown offer and product, or null when the panel shows no product. */
function shown() {
  const view = inspected();
  return view.pkg && view.product ? view : null;
}


/** When the control the user acted on is gone after a change, the focus moves to `selector`. */
function keepFocusNear(selector) {
  const active = document.activeElement;
  if (active && active !== document.body && document.contains(active)) return;
  document.querySelector(selector)?.focus({ preventScroll: true });
}

export async function duplicateOffer() {
  if (!(await leaveGuard())) return;
  const view = shown();
  if (!view) return;
  const copy = commit(`Duplicate: ${offerName(view.pkg)}`, (p) => duplicatePackage(p, byId(p.packages, view.pkg.id)));
  selectOffer(copy.id);
}

export async function deleteOffer() {
  if (!(await leaveGuard())) return;
  const view = inspected();
  if (!view.pkg) return;
  const name = offerName(view.pkg);
  const question = `Delete \u201c${name}\u201d? Related products are removed only when unused by other offers. You can undo this change.`;
  if (!(await confirm('Delete offer', question, 'Delete'))) return;
  commit(`Delete offer: ${name}`, (p) => dropOffer(p, view.pkg.id));
  selectOffer('');
  render();
  keepFocusNear('.offer-open, #store-search');
}

export async function addVariantAction() {
  if (!(await leaveGuard())) return;
  const view = shown();
  if (!view) return;
  const variant = commit('New variant', (p) => addVariant(p, byId(p.products, view.product.id)));
  selectOffer(view.pkg.id, variant.id);
}

export async function removeVariantAction() {
  if (!(await leaveGuard())) return;
  const view = shown();
  if (!view) return;
  assertRemovableVariant(project(), view.pkg, view.product);
  if (!(await confirm('Remove variant', `Delete variant #${view.product.s[P.NUMBER]}?`, 'Remove'))) return;
  commit('Remove variant', (p) => dropVariant(p, view.pkg.id, view.product.id));
  selectOffer(view.pkg.id);
  render();
  keepFocusNear('#variant-select, [data-action="add-variant"]');
}

/** "+ Bundle" and "Add component": the next catalog pick joins this offer. */
export async function addMember() {
  if (!(await leaveGuard())) return;
  const view = shown();
  if (!view) return;
  setBundleTarget(view.pkg.id);
  navigate('catalog');
}

export async function removeMember() {
  if (!(await leaveGuard())) return;
  const view = shown();
  if (!view) return;
  assertRemovableComponent(view.components.length);
  const question = `Remove ${productName(view.product)} from the bundle? The total price will not change automatically.`;
  if (!(await confirm('Remove component', question, 'Remove'))) return;
  commit('Remove bundle component', (p) => dropComponent(p, view.pkg.id, view.product.id));
  selectOffer(view.pkg.id);
  render();
  keepFocusNear('#member-select, [data-action="add-variant"]');
}

export async function resetOptions() {
  if (!(await leaveGuard())) return;
  const view = shown();
  if (!view) return;
  const name = productName(view.product);
  const question = `Remove upgrades, Skill, Luck, Excellent, Ancient, Harmony, 380 and all sockets from ${name}? `
    + 'Price and delivery fields will be preserved.';
  if (!(await confirm('Reset options', question, 'Reset'))) return;
  commit(`Reset options: ${name}`, (p) => clearOptions(p, view.product.id));
}

/** The component and variant selects: another product of the offer, after the guard. */
export async function chooseProduct(event, select) {
  const wanted = select.value;
  if (!(await leaveGuard())) {
    select.value = selectedProductId();
    return;
  }
  selectProduct(wanted);
}

// ------------------------------------------------------------ form shortcuts

const control = (name) => inspectorForm()?.elements.namedItem(name);

export function changeMode(event, select) {
  const duration = control('duration');
  if (select.value === 'time') {
    if (readNumber(duration.value) === 0) duration.value = String(DAY);
  } else {
    duration.value = '0';
  }
  formChanged();
}

export function setDuration(event, button) {
  control('mode').value = 'time';
  control('duration').value = String(Number(button.dataset.seconds));
  formChanged();
}

const isSeed = (text) => /^[0-9]+$/.test(text) && Number(text) < OPEN_SLOT;

export async function changeSockets(event, select) {
  const fields = SOCKET_NAMES.map(control);
  const count = Number(select.value);
  if (fields.some((input) => isSeed(input.value)) && !(await confirm('Socket seed codes', SEED_QUESTION, 'Continue'))) {
    select.value = String(fields.filter((input) => readNumber(input.value) !== NO_SLOT).length);
    return;
  }
  fields.forEach((input, i) => { input.value = String(i < count ? OPEN_SLOT : NO_SLOT); });
  formChanged();
}

/** "Select allowed" and "Clear Excellent": every Excellent box that is not disabled. */
export function tickExcellent(on) {
  const form = inspectorForm();
  if (!form) return;
  for (const box of form.querySelectorAll('.ex-options input[type="checkbox"]')) {
    if (!box.disabled) box.checked = on;
  }
  formChanged();
}
