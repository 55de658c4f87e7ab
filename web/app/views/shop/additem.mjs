// Adding a catalog item: as a new single-product offer in the tab and
// category the operator picks (the current ones offered first), or, while a
// bundle waits for it, as a new component of that bundle. The catalog cards
// call this through the "add-item" action.
import {
  addReference, createPackage, createProduct, getReferences, hasPaymentProfile, own, productVariants, readNumber,
} from '../../../core.mjs';
import { commit, project } from '../../session/project.mjs';
import { itemsByCode } from '../../session/catalog.mjs';
import { packagesById } from '../../session/selectors.mjs';
import {
  bundleTarget, currentTab, selectOffer, setBundleTarget,
} from '../../session/selection.mjs';
import { offerIndex } from '../../session/offerindex.mjs';
import { toast } from '../../kit/dialogs.mjs';
import { leaveGuard, showView } from '../../registry.mjs';
import {
  askPlace, categoryDefault, editRubricDialog, editSubcategoryDialog, placeName,
} from '../../structure/index.mjs';
import { revealOffer } from './reveal.mjs';

const VARIANTS_REFUSAL = 'An offer with variants cannot be converted to a bundle. First duplicate the product as a separate offer.';

function addComponent(item) {
  const target = packagesById(project()).get(bundleTarget());
  if (!target) throw new Error('The bundle no longer exists.');
  if (getReferences(target).length >= 10) throw new Error('A bundle can contain up to 10 components.');
  if (offerIndex(project()).components(target).some((product) => productVariants(project(), product).length > 1)) {
    throw new Error(VARIANTS_REFUSAL);
  }
  const product = commit(`New component: ${item.name}`, (p) => {
    const pkg = own(p, 'packages', p.packages.find((row) => row.id === target.id));
    const added = createProduct(p, item, { price: 0 });
    addReference(pkg, added);
    return added;
  });
  setBundleTarget(null);
  selectOffer(target.id, product.id);
  showView('store');
  toast('Component added to bundle. Check the total price.');
}

async function addOffer(item) {
  let tab = currentTab();
  if (!tab) return;
  if (!hasPaymentProfile(tab)) {
    await editRubricDialog(tab.key);
    tab = project().currencies.find((rec) => rec.key === tab.key);
    if (!tab || !hasPaymentProfile(tab)) return;
  }
  let preferred = categoryDefault();
  if (preferred === undefined) {
    await editSubcategoryDialog(undefined, tab.key);
    preferred = categoryDefault();
    if (preferred === undefined) return;
  }
  const place = await askPlace({
    title: 'Add to shop', text: `Add “${item.name}” as a new offer in:`, button: 'Add offer', preferred,
  });
  if (!place) return;
  const target = readNumber(place.dest);
  const { product, pkg } = commit(`New product: ${item.name}`, (p) => {
    const created = createProduct(p, item);
    return { product: created, pkg: createPackage(p, target, [created]) };
  });
  revealOffer(pkg.id, product.id);
  toast(`“${item.name}” added to ${placeName(target)}. Configure its options in the inspector.`);
}

/** Adds the catalog item with that code as an offer, or as a component of the pending bundle. */
export async function addItem(code) {
  if (!(await leaveGuard())) return;
  const item = itemsByCode().get(readNumber(code));
  if (!item) throw new Error('The item no longer exists in the catalog.');
  if (bundleTarget()) addComponent(item);
  else await addOffer(item);
}
