// References of packages to products: the used slots of a package, the
// products they name, the variants and users of a product's group, and the
// client's lists (fields 19 and 23) that repeat the slots.
import {
  IBS_PACKAGE_COL as CK, PRODUCT_COL as P, REFERENCE_SLOTS as SLOTS, packageLayoutOf,
} from './layout.mjs';
import {
  listNumbers, productKey, productsByKey, readNumber, sameList,
} from './shoprows.mjs';

/** A client list of numbers, each followed by "|": "1000|1004|". */
export const refList = (values) => values.map((v) => `${v}|`).join('');

/**
 * The used slots of a package in slot order, as numbers. A slot is used when
 * its group or its number is not 0; an empty slot between used ones is skipped.
 */
export function getReferences(pkg) {
  const { base, number: numbers } = packageLayoutOf(pkg.s);
  const refs = [];
  for (let i = 0; i < SLOTS; i += 1) {
    const group = readNumber(pkg.s[base + i]);
    const number = readNumber(pkg.s[numbers + i]);
    if (group !== 0 || number !== 0) refs.push({ group, number });
  }
  return refs;
}

/** The product rows of a package's references; references without a product are left out. */
export function packageProducts(p, pkg) {
  const byKey = productsByKey(p.products);
  return getReferences(pkg).map((r) => byKey.get(productKey(r.group, r.number))).filter(Boolean);
}

/** Every product of the product's group, in project order, the product itself included. */
export function productVariants(p, product) {
  const group = readNumber(product.s[P.GROUP]);
  return p.products.filter((row) => row === product || readNumber(row.s[P.GROUP]) === group);
}

/** Every package with a reference to the product's group, whatever the number. */
export function productUsage(p, product) {
  const group = readNumber(product.s[P.GROUP]);
  return p.packages.filter((pkg) => getReferences(pkg).some((r) => r.group === group));
}

/** Writes a client list unless it already lists exactly these numbers in this order. */
function writeList(pkg, column, numbers) {
  if (!sameList(listNumbers(pkg.c[column]), numbers)) pkg.c[column] = refList(numbers);
}

/**
 * Rebuilds the client group and number lists (client fields 19 and 23) from
 * the package's slots; a list that already names the same numbers stays as
 * written. The package is written in place (owned by the caller).
 */
export function syncReferenceLists(pkg) {
  const refs = getReferences(pkg);
  writeList(pkg, CK.GROUPS, refs.map((r) => r.group));
  writeList(pkg, CK.NUMBERS, refs.map((r) => r.number));
}

/**
 * Writes a product's group and number into the first empty slot of a package
 * (both PBase and PMain reading 0) and rebuilds the client lists; the price
 * and every other column stay. Refuses a package whose ten slots are used.
 * The package is written in place (owned by the caller).
 */
export function addReference(pkg, product) {
  const { base, number } = packageLayoutOf(pkg.s);
  for (let i = 0; i < SLOTS; i += 1) {
    if (readNumber(pkg.s[base + i]) === 0 && readNumber(pkg.s[number + i]) === 0) {
      pkg.s[base + i] = String(product.s[P.GROUP]);
      pkg.s[number + i] = String(product.s[P.NUMBER]);
      syncReferenceLists(pkg);
      return i;
    }
  }
  throw new Error('A bundle can contain up to 10 components.');
}
