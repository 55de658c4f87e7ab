// The offer inspector: the Shop view's right-hand panel (a region of its
// own), its handlers for the view's registration, and its unapplied input,
// which it holds for the registry: asked about before it would be lost, and
// applied before the flows that need the project complete (save, export,
// exit).
import { project } from '../../../session/project.mjs';
import { activeCatalog } from '../../../session/catalog.mjs';
import {
  selectedOfferId, selectedPackage, selectedProduct, selectedProductId,
} from '../../../session/selection.mjs';
import { confirm } from '../../../kit/dialogs.mjs';
import { registerInputHolder } from '../../../registry.mjs';
import { applyInspector } from './apply.mjs';
import {
  addMember, addVariantAction, changeMode, changeSockets, chooseProduct, deleteOffer, duplicateOffer,
  removeMember, removeVariantAction, resetOptions, setDuration, tickExcellent,
} from './actions.mjs';
import {
  FORM_ID, draftFor, draftVersion, dropDraft, inspectorForm, isDirty,
} from './draft.mjs';
import { formChanged, refreshDeliveryFeedback } from './delivery.mjs';
import { prepareQuantity, quantityHelper } from './quantity.mjs';
import { renderInspector } from './panel.mjs';

export { applyInspector };

const DISCARD_QUESTION = 'You have unapplied changes in the inspector. Discard them? Use \u201cApply changes\u201d to keep them.';

registerInputHolder({
  pending: isDirty,
  discard: async () => {
    if (!(await confirm('Unapplied changes', DISCARD_QUESTION, 'Discard'))) return false;
    dropDraft();
    return true;
  },
  apply: async () => applyInspector(),
  drop: dropDraft,
});

/**
 * After the panel was drawn: a form built from the stored values also shows
 * them (input that was discarded must not stay in a control that the page
 * patch found unchanged), and the delivery notes follow the form.
 *
 * The controls' markup values are their defaults, which a form reset puts
 * back. The page patch keeps them for inputs, boxes and selects (attributes),
 * but not for a text area that had no text: its default is set here.
 */
function afterInspectorRender() {
  const form = inspectorForm();
  if (!form) return;
  const area = form.elements.namedItem('description');
  if (area && area.defaultValue !== area.dataset.value) area.defaultValue = area.dataset.value;
  const pkg = selectedPackage();
  const product = selectedProduct();
  if (!pkg || !product || !draftFor(pkg, product)) form.reset();
  refreshDeliveryFeedback();
}

/** The inspector as a region of the Shop view: drawn when the project, the catalog, the choice or the held input changes. */
export const inspectorRegion = {
  render: renderInspector,
  deps: () => [project(), activeCatalog(), selectedOfferId(), selectedProductId(), draftVersion()],
  after: afterInspectorRender,
};

/** Input anywhere in the form marks it changed; the selects with their own change handler do that themselves. */
function formInput(event, el) {
  if (el.dataset.change) return;
  formChanged();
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
