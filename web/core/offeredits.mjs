// The inspector's changes of offers, variants and components, made on the
// working copy of a commit; rows are found by internal id in the copy. Each
// writes only the columns it names, and a column that already holds the
// value keeps its text.
import {
  IBS_PACKAGE_COL as CK, PRODUCT_COL as P, REFERENCE_SLOTS, SOCKET_COUNT, packageLayoutOf,
} from './layout.mjs';
import {
  keepOrWrite, productKey, productsByKey, readNumber,
} from './shoprows.mjs';
import { getReferences, syncReferenceLists } from './references.mjs';
import { own } from './sharing.mjs';

export const BASE_VARIANT = 'The base variant cannot be removed separately.';
export const LAST_COMPONENT = 'The last component cannot be removed. Delete the offer instead.';

const rowById = (rows, id) => {
  const row = rows.find((r) => r.id === id);
  if (!row) throw new Error('The offer changed meanwhile. Select it again.');
  return row;
};

const groupOf = (product) => readNumber(product.s[P.GROUP]);

/** Groups that some package of the project references. */
const referencedGroups = (p) => new Set(p.packages.flatMap((pkg) => getReferences(pkg).map((r) => r.group)));

/** Removes every product of the given groups that no package references any more. */
function dropUnusedGroups(p, groups) {
  const used = referencedGroups(p);
  const gone = new Set([...groups].filter((group) => !used.has(group)));
  if (gone.size) p.products = p.products.filter((row) => !gone.has(groupOf(row)));
}

/**
 * Deletes an offer and every product (with all its variants) whose group it
 * referenced and no remaining offer references.
 */
export function deleteOffer(p, packageId) {
  const pkg = rowById(p.packages, packageId);
  p.packages = p.packages.filter((row) => row !== pkg);
  dropUnusedGroups(p, getReferences(pkg).map((r) => r.group));
}

/**
 * Refuses to remove a variant that an offer references: the offer's own base
 * variant with the base-variant message, the product of another offer with a
 * message that names that offer.
 */
export function assertRemovableVariant(p, pkg, product) {
  const number = readNumber(product.s[P.NUMBER]);
  if (getReferences(pkg).some((r) => r.number === number)) throw new Error(BASE_VARIANT);
  const other = p.packages.find((row) => getReferences(row)
    .some((r) => r.group === groupOf(product) && r.number === number));
  if (other) {
    throw new Error(`Variant #${product.s[P.NUMBER]} is the product of the offer \u201c${other.c[CK.NAME]}\u201d. `
      + 'Remove or change that offer first.');
  }
}

/** Removes one variant (one product row) of a single-product offer. */
export function removeVariant(p, packageId, productId) {
  const product = rowById(p.products, productId);
  assertRemovableVariant(p, rowById(p.packages, packageId), product);
  p.products = p.products.filter((row) => row !== product);
}

/** Number of references of a package that name an existing product. */
const componentCount = (byKey, refs) => refs.filter((r) => byKey.has(productKey(r.group, r.number))).length;

/** Refuses to remove a component from an offer of one component or none. */
export function assertRemovableComponent(components) {
  if (components <= 1) throw new Error(LAST_COMPONENT);
}

/**
 * Removes a component (every reference to its group) from a bundle: the kept
 * references are written into the slots from the front, the client lists and
 * the first item code follow them, and the group's products go when no offer
 * references the group any more.
 */
export function removeComponent(p, packageId, productId) {
  const pkg = own(p, 'packages', rowById(p.packages, packageId));
  const group = groupOf(rowById(p.products, productId));
  const byKey = productsByKey(p.products);
  const refs = getReferences(pkg);
  assertRemovableComponent(componentCount(byKey, refs));
  const kept = refs.filter((r) => r.group !== group);
  const { base, number } = packageLayoutOf(pkg.s);
  for (let i = 0; i < REFERENCE_SLOTS; i += 1) {
    keepOrWrite(pkg.s, base + i, i < kept.length ? String(kept[i].group) : '0');
    keepOrWrite(pkg.s, number + i, i < kept.length ? String(kept[i].number) : '0');
  }
  syncReferenceLists(pkg);
  const first = kept.length ? byKey.get(productKey(kept[0].group, kept[0].number)) : undefined;
  if (first) keepOrWrite(pkg.c, CK.FIRST_ITEM, first.s[P.ITEM]);
  dropUnusedGroups(p, [group]);
}

/** Clears a product's upgrade and option columns and closes its sockets; price, quantity, duration and names stay. */
export function resetOptions(p, productId) {
  const product = own(p, 'products', rowById(p.products, productId));
  for (const column of [P.LEVEL, P.SKILL, P.LUCK, P.OPTION, P.EXCELLENT, P.ANCIENT, P.HARMONY, P.ITEM380]) {
    keepOrWrite(product.s, column, '0');
  }
  for (let i = 0; i < SOCKET_COUNT; i += 1) keepOrWrite(product.s, P.SOCKET1 + i, '255');
}
