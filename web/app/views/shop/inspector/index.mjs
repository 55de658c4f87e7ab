// The offer inspector: the Shop view's right-hand panel, its handlers for
// the view's registration, and Apply for the flows that need the project
// complete (save, export, exit).
import { setInspectorApply } from '../../../session/history.mjs';
import { selectedPackage, selectedProduct } from '../../../session/selectors.mjs';
import { applyInspector } from './apply.mjs';
import {
  addMember, addVariantAction, changeMode, changeSockets, chooseProduct, deleteOffer, duplicateOffer,
  removeMember, removeVariantAction, resetOptions, setDuration, tickExcellent,
} from './actions.mjs';
import {
  FORM_ID, draftFor, inspectorForm, markDirty, refreshDeliveryFeedback,
} from './draft.mjs';
import { prepareQuantity, quantityHelper } from './quantity.mjs';

export { renderInspector } from './panel.mjs';
export { applyInspector };

setInspectorApply(applyInspector);

/**
 * After every render: a form built from the stored values also shows them
 * (input that was discarded must not stay in a control that the page patch
 * found unchanged), and the delivery notes follow the form.
 *
 * The controls' markup values are their defaults, which a form reset puts
 * back. The page patch keeps them for inputs, boxes and selects (attributes),
 * but not for a text area that had no text: its default is set here.
 */
export function afterInspectorRender() {
  const form = inspectorForm();
  if (!form) return;
  const area = form.elements.namedItem('description');
  if (area && area.defaultValue !== area.dataset.value) area.defaultValue = area.dataset.value;
  const pkg = selectedPackage();
  const product = selectedProduct();
  if (!pkg || !product || !draftFor(pkg, product)) form.reset();
  refreshDeliveryFeedback();
}

/** Input anywhere in the form marks it changed; the selects with their own change handler do that themselves. */
function formInput(event, el) {
  if (el.dataset.change) return;
  markDirty();
}

export const inspectorHandlers = {
  actions: {
    duplicate: duplicateOffer,
    delete: deleteOffer,
    'add-variant': addVariantAction,
    'remove-variant': removeVariantAction,
    'add-member': addMember,
    'remove-member': removeMember,
    'reset-options': resetOptions,
    'quantity-helper': quantityHelper,
    'quantity-50': () => prepareQuantity('50'),
    'all-excellent': () => tickExcellent(true),
    'no-excellent': () => tickExcellent(false),
    duration: setDuration,
  },
  inputs: { [FORM_ID]: formInput },
  changes: {
    'member-select': chooseProduct,
    'variant-select': chooseProduct,
    socketCount: changeSockets,
    mode: changeMode,
  },
  forms: { [FORM_ID]: () => applyInspector() },
};
