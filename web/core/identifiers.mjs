// New identifiers by the next-above rule: one more than the larger of
// (start - 1) and the highest value present, so gaps are never reused.
import {
  IBS_PACKAGE_COL as CK, PACKAGE_COL as K, PRODUCT_COL as P,
} from './layout.mjs';
import { nextAbove } from './shoprows.mjs';

/** A new product group (from 1000, over the groups of all products). */
export const nextGroup = (p) => nextAbove(p.products.map((row) => row.s[P.GROUP]), 1000);
/** A new product number (from 1000, over the numbers of all products of all groups). */
export const nextNumber = (p) => nextAbove(p.products.map((row) => row.s[P.NUMBER]), 1000);
/** A new package "Main" (from 100, over all packages). */
export const nextMain = (p) => nextAbove(p.packages.map((pkg) => pkg.s[K.MAIN]), 100);
/** The next display order among these packages (from 1). */
export const nextOrder = (packages) => nextAbove(packages.map((pkg) => pkg.c[CK.ORDER]), 1);
