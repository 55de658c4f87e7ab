// The offer form of the inspector: the values it shows for an offer and one of
// its products, and what Apply makes of the values entered. Apply writes only
// what the operator changed: every field is compared with the value the form
// was drawn with, and a field left as drawn writes nothing, so an imported
// row keeps every value (and its text) that nobody touched.
//
// Form values are one object keyed by field name: text for every input and
// select, true or false for tick boxes. A field missing from the values
// counts as left as drawn.
import {
  EXCELLENT_MASKS, IBS_PACKAGE_COL as CK, IBS_PRODUCT_COL as CP, PACKAGE_COL as K, PRODUCT_COL as P, SOCKET_COUNT,
  packageLayoutOf,
} from './layout.mjs';
import { readNumber, sameNumber } from './shoprows.mjs';
import { timedAmount } from './durations.mjs';

export const SOCKET_NAMES = Array.from({ length: SOCKET_COUNT }, (_, i) => `socket${i}`);
export const NO_SLOT = 255;
export const OPEN_SLOT = 254;

/** Seconds of the duration buttons, and the duration a product gets when it turns timed. */
export const DAY = 86400;

export const PERMANENT_DURATION = 'For a permanent item, server duration must be 0. Choose \u201cTimed\u201d for a limited duration.';
export const notWhole = (name) => `Field ${name} must be a non-negative integer.`;

// Numeric fields are read in this order; the first changed one that is not a
// whole number stops Apply. The type check comes between the two groups,
// and the display quantity counts only for permanent products. Then come
// quantity, the prices, order and bonus.
const FIRST_READ = ['duration', 'level', 'option', 'ancient', 'harmony', ...SOCKET_NAMES, 'durability'];

// Fields shown in number inputs. A browser input of type number shows the
// empty text for a value that is not a valid floating-point number (" 5",
// "abc"): left empty, such a field is still as drawn.
const NUMBER_FIELDS = new Set([
  'quantity', 'durability', 'duration', 'order', 'bonus', 'price', 'offerPrice', 'harmony', ...SOCKET_NAMES,
]);
// Fields whose value is a number, in number inputs or in selects.
const NUMERIC_FIELDS = new Set([...NUMBER_FIELDS, 'level', 'option', 'ancient', 'category', 'socketCount']);
const TICK_FIELDS = new Set(['gift', 'luck', 'skill', 'item380', ...EXCELLENT_MASKS.map((bit) => `ex${bit}`)]);

const DIGITS = /^[0-9]+$/;
const FLOATING_POINT = /^-?(?:[0-9]+(?:\.[0-9]+)?|\.[0-9]+)(?:[eE][-+]?[0-9]+)?$/;

export const isTimed = (product) => product.c[CP.MODE] === 'Duration';

/** Gifting as the package row holds it: "isGift" where the layout has it, else client field 9 (184). */
export function giftOf(pkg) {
  const { gift } = packageLayoutOf(pkg.s);
  return gift === null ? readNumber(pkg.c[CK.GIFT]) === 184 : readNumber(pkg.s[gift]) !== 0;
}

/** Open slots: the socket columns that do not read 255. */
export const openSlots = (product) => Array.from({ length: SOCKET_COUNT }, (_, i) => product.s[P.SOCKET1 + i])
  .filter((text) => readNumber(text) !== NO_SLOT).length;

/**
 * True when a single-product offer and the product it shows have prices of
 * their own: the offer's price (both sides) differs from the product's. The
 * form then shows "Offer price" beside "Variant price", each written only to
 * its own row. Only for the offer's base variant; another variant's price
 * field never writes the offer.
 */
export function separatePrices(pkg, product, { bundle, base }) {
  if (bundle || !base) return false;
  return !sameNumber(pkg.s[K.PRICE], product.s[P.PRICE]) || !sameNumber(pkg.c[CK.PRICE], product.c[CP.PRICE]);
}

/**
 * The values the form shows for a product of an offer. `bundle`: the offer
 * has several components; `base`: the product is the offer's first one.
 */
export function storedValues(pkg, product, { bundle, base = false }) {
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
  if (separatePrices(pkg, product, { bundle, base })) values.offerPrice = pkg.s[K.PRICE];
  for (const bit of EXCELLENT_MASKS) values[`ex${bit}`] = (mask & bit) !== 0;
  SOCKET_NAMES.forEach((name, i) => { values[name] = s[P.SOCKET1 + i]; });
  return values;
}

/** Bitwise OR of the ticked Excellent boxes among the values (a bit without a box is not there). */
export const maskOf = (values) => EXCELLENT_MASKS
  .reduce((mask, bit) => (values[`ex${bit}`] === true ? mask | bit : mask), 0);

/** True when an entered value is the one the form was drawn with. */
export function sameEntry(name, entered, drawn) {
  if (TICK_FIELDS.has(name)) return Boolean(entered) === Boolean(drawn);
  const now = String(entered ?? '');
  const then = String(drawn ?? '');
  if (now === then) return true;
  if (!NUMERIC_FIELDS.has(name)) return false;
  if (DIGITS.test(now) && DIGITS.test(then)) return BigInt(now) === BigInt(then);
  return NUMBER_FIELDS.has(name) && now === '' && !FLOATING_POINT.test(then);
}

/** A whole number field as plain decimal text, or the stop message that names it. */
function whole(values, name) {
  const text = String(values[name] ?? '');
  if (!DIGITS.test(text)) throw new Error(notWhole(name));
  return BigInt(text).toString(); // exact at any length; drops leading zeros
}

/**
 * The Excellent mask after the boxes the operator changed: those bits as
 * ticked, every other bit of the stored mask as it was (a bit the form has
 * no box for, too). Undefined when no box changed.
 */
function excellentOf(values, drawn, product) {
  const flipped = EXCELLENT_MASKS.filter((bit) => {
    const name = `ex${bit}`;
    return Object.hasOwn(values, name) && !sameEntry(name, values[name], drawn[name]);
  });
  if (!flipped.length) return undefined;
  const stored = readNumber(product.s[P.EXCELLENT]);
  let mask = Number.isSafeInteger(stored) && stored >= 0 ? stored : maskOf(drawn);
  for (const bit of flipped) mask = values[`ex${bit}`] === true ? mask | bit : mask & ~bit;
  return mask;
}

/**
 * What Apply writes: {product, package, notes}, the value records of
 * `updateProduct` and `updatePackage` for the fields the operator changed,
 * and notes the form should show (a duration written in another unit), or a
 * thrown stop message.
 *
 * - `bundle`: the offer has several components (the price is the offer's);
 * - `base`: the product is the offer's first component (a single-product
 *   offer's price then is the offer price as well, unless the two prices
 *   already differ and the form shows both);
 * - `giftColumn`: the package file has "isGift" (else gifting is never written).
 */
export function applyPlan(values, { pkg, product, bundle, base, giftColumn }) {
  const drawn = storedValues(pkg, product, { bundle, base });
  const changed = (name) => Object.hasOwn(values, name) && !sameEntry(name, values[name], drawn[name]);
  // The form as it stands: entered values over the drawn ones.
  const form = { ...drawn, ...values };
  const timed = form.mode === 'time';
  const typeChanged = changed('mode') && timed !== isTimed(product);
  const changes = {};
  const offer = {};
  const notes = [];

  // Read in the fixed order, so the first bad changed field gives the message.
  const read = {};
  for (const name of FIRST_READ) {
    if (changed(name) || (name === 'duration' && typeChanged)) read[name] = whole(form, name);
  }
  if (changed('productName')) changes.name = String(values.productName ?? '').trim();
  for (const name of ['level', 'option', 'ancient', 'harmony', 'durability']) {
    if (read[name] !== undefined) changes[name] = read[name];
  }
  for (const name of ['skill', 'luck', 'item380']) if (changed(name)) changes[name] = values[name] ? 1 : 0;
  const excellent = excellentOf(values, drawn, product);
  if (excellent !== undefined) changes.excellent = excellent;
  if (SOCKET_NAMES.some((name) => read[name] !== undefined)) changes.sockets = SOCKET_NAMES.map((name) => read[name]);

  if (typeChanged) {
    changes.mode = timed ? 'time' : 'quantity';
    if (timed) changes.duration = read.duration;
  } else if (read.duration !== undefined) {
    if (timed) {
      changes.duration = read.duration;
      const { note } = timedAmount(product, read.duration);
      if (note) notes.push(note);
    } else if (read.duration !== '0') {
      throw new Error(PERMANENT_DURATION);
    } else {
      changes.duration = '0';
    }
  }
  // A product that turns permanent shows the form's quantity from then on.
  if (!timed && (changed('quantity') || typeChanged)) changes.quantity = whole(form, 'quantity');

  if (changed('price')) {
    const price = whole(values, 'price');
    if (bundle) {
      offer.price = price;
    } else {
      changes.price = price;
      if (base && !Object.hasOwn(drawn, 'offerPrice')) offer.price = price;
    }
  }
  if (Object.hasOwn(drawn, 'offerPrice') && changed('offerPrice')) offer.price = whole(values, 'offerPrice');
  if (changed('packageName')) offer.name = String(values.packageName ?? '').trim();
  if (changed('description')) offer.description = String(values.description ?? '');
  const moved = changed('category');
  // A moved offer keeps the display order the form shows, as entered or as it was.
  if (changed('order') || moved) offer.order = whole(form, 'order');
  if (changed('bonus')) offer.bonus = whole(values, 'bonus');
  if (moved) offer.category = readNumber(values.category);
  if (giftColumn && changed('gift')) offer.gift = Boolean(values.gift);
  return { product: changes, package: offer, notes };
}
