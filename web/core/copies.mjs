// Copies of products and offers: a new variant of a product, and a whole
// offer duplicated with fresh identifiers for the package and every product
// it uses.
import {
  IBS_PACKAGE_COL as CK, IBS_PRODUCT_COL as CP, PACKAGE_COL as K, PRODUCT_COL as P, packageLayoutOf,
} from './layout.mjs';
import { clone, uid } from './project.mjs';
import {
  copyableSlots, packagesIn, productKey, productsByKey, readNumber,
} from './shoprows.mjs';
import { getReferences, productUsage, syncReferenceLists } from './references.mjs';
import {
  nextGroup, nextMain, nextNumber, nextOrder,
} from './identifiers.mjs';

/** A copy of a product with a new number in the same group, appended to the project. */
export function addVariant(p, product) {
  if (productUsage(p, product).some((pkg) => getReferences(pkg).length > 1)) {
    throw new Error('Variants are only available for single-product packages.');
  }
  const copy = clone(product);
  copy.id = uid();
  const n = String(nextNumber(p));
  copy.s[P.NUMBER] = n;
  copy.c[CP.NUMBER] = n;
  p.products.push(copy);
  return copy;
}

/**
 * Copies an offer with fresh identifiers for the package and for every product
 * it uses: each referenced group becomes a new group holding copies of all its
 * variants, and the copy's slots point at the copies. An offer that references
 * a missing product is refused before anything changes (`copyableSlots`).
 */
export function duplicatePackage(p, pkg) {
  const snapshot = p.products.slice();
  const slots = copyableSlots(productsByKey(snapshot), pkg);

  const copy = clone(pkg);
  copy.id = uid();
  const main = String(nextMain(p));
  copy.s[K.ID] = main;
  copy.s[K.MAIN] = main;
  copy.c[CK.MAIN] = main;
  copy.c[CK.ORDER] = String(nextOrder(packagesIn(p, pkg.s[K.CATEGORY])));
  copy.c[CK.NAME] = `${copy.c[CK.NAME]} (copy)`;
  copy.comment = copy.c[CK.NAME];

  // New groups and numbers are handed out upwards from the current tops, which
  // is the next-above rule applied after every appended product.
  let group = nextGroup(p) - 1;
  let number = nextNumber(p) - 1;
  const newGroup = new Map();
  const newNumber = new Map();
  for (const ref of slots) {
    if (newGroup.has(ref.group)) continue;
    group += 1;
    newGroup.set(ref.group, group);
    for (const row of snapshot) {
      if (readNumber(row.s[P.GROUP]) !== ref.group) continue;
      number += 1;
      const twin = clone(row);
      twin.id = uid();
      twin.s[P.GROUP] = String(group);
      twin.c[CP.GROUP] = String(group);
      twin.s[P.NUMBER] = String(number);
      twin.c[CP.NUMBER] = String(number);
      const oldKey = productKey(ref.group, readNumber(row.s[P.NUMBER]));
      if (!newNumber.has(oldKey)) newNumber.set(oldKey, number);
      p.products.push(twin);
    }
  }

  const { base, number: numbers } = packageLayoutOf(copy.s);
  for (const ref of slots) {
    copy.s[base + ref.i] = String(newGroup.get(ref.group));
    copy.s[numbers + ref.i] = String(newNumber.get(productKey(ref.group, ref.number)));
  }
  syncReferenceLists(copy);
  p.packages.push(copy);
  return copy;
}
