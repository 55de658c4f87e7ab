// The inspector form's fields: the values it shows for an offer and one of its
// products, and what Apply makes of the values entered. Pure (no DOM), so the
// mapping is tested as a table under node.
//
// Form values are one object keyed by field name: text for every input and
// select, true or false for tick boxes.
import {
  IBS_PACKAGE_COL as CK, IBS_PRODUCT_COL as CP, PACKAGE_COL as K, PRODUCT_COL as P, SOCKET_COUNT,
  packageLayoutOf, readNumber,
} from '../../../../core.mjs';

export const EXCELLENT_MASKS = [1, 2, 4, 8, 16, 32];
export const SOCKET_NAMES = Array.from({ length: SOCKET_COUNT }, (_, i) => `socket${i}`);
export const NO_SLOT = 255;
export const OPEN_SLOT = 254;

/** Seconds of the duration buttons, and the duration a product gets when it turns timed. */
export const DAY = 86400;

export const PERMANENT_DURATION = 'For a permanent item, server duration must be 0. Choose \u201cTimed\u201d for a limited duration.';
export const notWhole = (name) => `Field ${name} must be a non-negative integer.`;

// Numeric fields are read in this order; the first one that is not a whole
// number stops Apply. The type check comes between the two groups, and the
// display quantity counts only for permanent products.
// Then come quantity, price, order and bonus.
const FIRST_READ = ['duration', 'level', 'option', 'ancient', 'harmony', ...SOCKET_NAMES, 'durability'];

export const isTimed = (product) => product.c[CP.MODE] === 'Duration';

/** Gifting as the package row holds it: "isGift" where the layout has it, else client field 9 (184). */
export function giftOf(pkg) {
  const { gift } = packageLayoutOf(pkg.s);
  return gift === null ? readNumber(pkg.c[CK.GIFT]) === 184 : readNumber(pkg.s[gift]) !== 0;
}

/** Open slots: the socket columns that do not read 255. */
export const openSlots = (product) => Array.from({ length: SOCKET_COUNT }, (_, i) => product.s[P.SOCKET1 + i])
  .filter((text) => readNumber(text) !== NO_SLOT).length;

/** The values the form shows for a product of an offer; `bundle` when the offer has several components. */
export function storedValues(pkg, product, { bundle }) {
  const s = product.s;
  const timed = isTimed(product);
  const mask = readNumber(s[P.EXCELLENT]);
  const values = {
    mode: timed ? 'time' : 'quantity',
    quantity: timed ? '1' : product.c[CP.AMOUNT],
    durability: s[P.QTD],
    duration: s[P.DURATION],
    order: pkg.c[CK.ORDER],
    bonus: pkg.s[K.BONUS],
    gift: giftOf(pkg),
    packageName: pkg.c[CK.NAME],
    productName: product.c[CP.NAME],
    category: pkg.s[K.CATEGORY],
    price: bundle ? pkg.s[K.PRICE] : s[P.PRICE],
    description: String(pkg.c[CK.DESCRIPTION]).replaceAll('#', '\n'),
    level: s[P.LEVEL],
    option: s[P.OPTION],
    luck: readNumber(s[P.LUCK]) !== 0,
    skill: readNumber(s[P.SKILL]) !== 0,
    item380: readNumber(s[P.ITEM380]) !== 0,
    ancient: s[P.ANCIENT],
    socketCount: String(openSlots(product)),
    harmony: s[P.HARMONY],
  };
  for (const bit of EXCELLENT_MASKS) values[`ex${bit}`] = (mask & bit) !== 0;
  SOCKET_NAMES.forEach((name, i) => { values[name] = s[P.SOCKET1 + i]; });
  return values;
}

/** Bitwise OR of the ticked Excellent boxes among the values (a bit without a box is not there). */
export const maskOf = (values) => EXCELLENT_MASKS
  .reduce((mask, bit) => (values[`ex${bit}`] === true ? mask | bit : mask), 0);

/** A whole number field as plain decimal text, or the stop message that names it. */
function whole(values, name) {
  const text = String(values[name] ?? '');
  if (!/^[0-9]+$/.test(text)) throw new Error(notWhole(name));
  return BigInt(text).toString(); // exact at any length; drops leading zeros
}

/**
 * What Apply writes: {product, package}, the value records of `updateProduct`
 * and `updatePackage` for the entered values, or a thrown stop message.
 *
 * - `bundle`: the offer has several components (the price is the offer's);
 * - `base`: the product is the offer's first component (a single-product
 *   offer's price then is the offer price as well);
 * - `giftColumn`: the package file has "isGift" (else gifting is never written).
 */
export function applyPlan(values, { pkg, product, bundle, base, giftColumn }) {
  const read = Object.fromEntries(FIRST_READ.map((name) => [name, whole(values, name)]));

  const timed = values.mode === 'time';
  const changes = {
    name: String(values.productName ?? '').trim(),
    level: read.level,
    skill: values.skill ? 1 : 0,
    luck: values.luck ? 1 : 0,
    option: read.option,
    ancient: read.ancient,
    harmony: read.harmony,
    item380: values.item380 ? 1 : 0,
    excellent: maskOf(values),
    sockets: SOCKET_NAMES.map((name) => read[name]),
    durability: read.durability,
  };
  if (timed !== isTimed(product)
    || (timed && readNumber(read.duration) !== readNumber(product.s[P.DURATION]))) {
    changes.mode = timed ? 'time' : 'quantity';
    changes.duration = timed ? read.duration : '0';
  } else if (!timed && read.duration !== '0') {
    throw new Error(PERMANENT_DURATION);
  } else if (!timed && readNumber(product.s[P.DURATION]) !== 0) {
    // A permanent product imported with a duration: the 0 entered is written.
    changes.duration = '0';
  }
  if (!timed) changes.quantity = whole(values, 'quantity');

  const price = whole(values, 'price');
  const offer = {
    name: String(values.packageName ?? '').trim(),
    description: String(values.description ?? ''),
    order: whole(values, 'order'),
    bonus: whole(values, 'bonus'),
  };
  if (bundle) {
    offer.price = price;
  } else {
    changes.price = price;
    if (base) offer.price = price;
  }
  if (readNumber(values.category) !== readNumber(pkg.s[K.CATEGORY])) offer.category = readNumber(values.category);
  if (giftColumn && Boolean(values.gift) !== giftOf(pkg)) offer.gift = Boolean(values.gift);
  return { product: changes, package: offer };
}
