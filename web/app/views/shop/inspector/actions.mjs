// The inspector's actions: changes of the selected offer (duplicate, delete,
// variants, bundle components, option reset), each one confirmed where it
// removes something and guarded against losing unapplied input; and the
// form shortcuts, which change the form only.
import {
  DAY, IBS_PACKAGE_COL as CK, IBS_PRODUCT_COL as CP, NO_SLOT, OPEN_SLOT, PRODUCT_COL as P, SOCKET_NAMES,
  addVariant, assertRemovableComponent, assertRemovableVariant, deleteOffer as dropOffer, duplicatePackage,
  readNumber, removeComponent as dropComponent, removeVariant as dropVariant, resetOptions as clearOptions,
} from '../../../../core.mjs';
import { state } from '../../../session/state.mjs';
import { commit, hasDirtyGuard } from '../../../session/history.mjs';
import { offerIndex } from '../../../session/offerindex.mjs';
import { confirm } from '../../../kit/dialogs.mjs';
import { navigate, render } from '../../../registry.mjs';
import { inspected } from './panel.mjs';
import { inspectorForm, markDirty } from './draft.mjs';

const SEED_QUESTION = 'Changing the slot count resets seed codes to 254. Continue?';

const offerName = (pkg) => pkg.c[CK.NAME];
const productName = (product) => product.c[CP.NAME];
const byId = (rows, id) => rows.find((row) => row.id === id);

/** The shown offer and product, or null when the panel shows no product. */
function shown() {
  const view = inspected();
  return view.pkg && view.product ? view : null;
}

/** Selects an offer and a product of it (its first component when none is given) and draws. */
function select(packageId, productId) {
  const pkg = byId(state.p.packages, packageId);
  state.packageId = pkg ? pkg.id : '';
  state.productId = productId ?? (pkg ? offerIndex(state.p).components(pkg)[0]?.id ?? '' : '');
  render();
}

/** When the control the user acted on is gone after a change, the focus moves to `selector`. */
function keepFocusNear(selector) {
  const active = document.activeElement;
  if (active && active !== document.body && document.contains(active)) return;
  document.querySelector(selector)?.focus({ preventScroll: true });
}

export function duplicateOffer() {
  if (!hasDirtyGuard()) return;
  const view = shown();
  if (!view) return;
  const copy = commit(`Duplicate: ${offerName(view.pkg)}`, (p) => duplicatePackage(p, byId(p.packages, view.pkg.id)));
  select(copy.id);
}

export async function deleteOffer() {
  if (!hasDirtyGuard()) return;
  const view = inspected();
  if (!view.pkg) return;
  const name = offerName(view.pkg);
  const question = `Delete \u201c${name}\u201d? Related products are removed only when unused by other offers. You can undo this change.`;
  if (!(await confirm('Delete offer', question, 'Delete'))) return;
  commit(`Delete offer: ${name}`, (p) => dropOffer(p, view.pkg.id));
  select('');
  keepFocusNear('.offer-open, #store-search');
}

export function addVariantAction() {
  if (!hasDirtyGuard()) return;
  const view = shown();
  if (!view) return;
  const variant = commit('New variant', (p) => addVariant(p, byId(p.products, view.product.id)));
  select(view.pkg.id, variant.id);
}

export async function removeVariantAction() {
  if (!hasDirtyGuard()) return;
  const view = shown();
  if (!view) return;
  assertRemovableVariant(state.p, view.pkg, view.product);
  if (!(await confirm('Remove variant', `Delete variant #${view.product.s[P.NUMBER]}?`, 'Remove'))) return;
  commit('Remove variant', (p) => dropVariant(p, view.pkg.id, view.product.id));
  select(view.pkg.id);
  keepFocusNear('#variant-select, [data-action="add-variant"]');
}

/** "+ Bundle" and "Add component": the next catalog pick joins this offer. */
export function addMember() {
  if (!hasDirtyGuard()) return;
  const view = shown();
  if (!view) return;
  state.pendingMember = view.pkg.id;
  navigate('catalog');
}

export async function removeMember() {
  if (!hasDirtyGuard()) return;
  const view = shown();
  if (!view) return;
  assertRemovableComponent(view.components.length);
  const question = `Remove ${productName(view.product)} from the bundle? The total price will not change automatically.`;
  if (!(await confirm('Remove component', question, 'Remove'))) return;
  commit('Remove bundle component', (p) => dropComponent(p, view.pkg.id, view.product.id));
  select(view.pkg.id);
  keepFocusNear('#member-select, [data-action="add-variant"]');
}

export async function resetOptions() {
  if (!hasDirtyGuard()) return;
  const view = shown();
  if (!view) return;
  const name = productName(view.product);
  const question = `Remove upgrades, Skill, Luck, Excellent, Ancient, Harmony, 380 and all sockets from ${name}? `
    + 'Price and delivery fields will be preserved.';
  if (!(await confirm('Reset options', question, 'Reset'))) return;
  commit(`Reset options: ${name}`, (p) => clearOptions(p, view.product.id));
  select(view.pkg.id, view.product.id);
}

/** The component and variant selects: another product of the offer, after the guard. */
export function chooseProduct(event, select) {
  if (!hasDirtyGuard()) {
    select.value = state.productId;
    return;
  }
  state.productId = select.value;
  render();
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
  markDirty();
}

export function setDuration(event, button) {
  control('mode').value = 'time';
  control('duration').value = String(Number(button.dataset.seconds));
  markDirty();
}

const isSeed = (text) => /^[0-9]+$/.test(text) && Number(text) < OPEN_SLOT;

export function changeSockets(event, select) {
  const fields = SOCKET_NAMES.map(control);
  if (fields.some((input) => isSeed(input.value)) && !window.confirm(SEED_QUESTION)) {
    select.value = String(fields.filter((input) => readNumber(input.value) !== NO_SLOT).length);
    return;
  }
  const count = Number(select.value);
  fields.forEach((input, i) => { input.value = String(i < count ? OPEN_SLOT : NO_SLOT); });
  markDirty();
}

/** "Select allowed" and "Clear Excellent": every Excellent box that is not disabled. */
export function tickExcellent(on) {
  const form = inspectorForm();
  if (!form) return;
  for (const box of form.querySelectorAll('.ex-options input[type="checkbox"]')) {
    if (!box.disabled) box.checked = on;
  }
  markDirty();
}
