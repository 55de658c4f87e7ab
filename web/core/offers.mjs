// Products and packages: the operations that create and change offers while
// keeping each row's server half and client half in step.
//
// Every operation changes the project it is given; a refusal is a thrown
// error whose message the client shows unchanged. The client runs them on a
// working project (web/core/sharing.mjs), so a refusal after a partial
// change never reaches the user, and a row is copied before it is written.
// Short names for the column tables: P / K the server product / package line,
// CP / CK the client product / package line.
// Package columns CATEGORY to BONUS are the same in both package layouts;
// "isGift" and the reference slots are found by the row's own layout.
import {
  CATEGORY_COL, IBS_PACKAGE_COL as CK, IBS_PRODUCT_COL as CP, PACKAGE_COL as K, PACKAGE_LAYOUTS,
  PRODUCT_COL as P, REFERENCE_SLOTS as SLOTS, SOCKET_COUNT, packageColumns, packageLayoutOf,
} from './layout.mjs';
import { uid } from './project.mjs';
import {
  categoryById, isMainTab, keepOrWrite, packagesIn, paymentFields, placePackage, profileByRoot, readNumber,
  sameNumber, stampCurrency,
} from './shoprows.mjs';
import { SECONDS_UNIT, timedAmount } from './durations.mjs';
import { own } from './sharing.mjs';
import { refList } from './references.mjs';
import {
  nextGroup, nextMain, nextNumber, nextOrder,
} from './identifiers.mjs';

// Product option columns written by updateProduct, by value name.
// The duration is not among them: it is written with the client amount that tells it.
const PRODUCT_VALUE_COLUMNS = [
  ['level', P.LEVEL], ['skill', P.SKILL], ['luck', P.LUCK], ['option', P.OPTION], ['excellent', P.EXCELLENT],
  ['ancient', P.ANCIENT], ['harmony', P.HARMONY], ['item380', P.ITEM380], ['durability', P.QTD],
];

const given = (v) => v !== undefined;

/** The tab profile of a category's main tab (a main tab's own profile), or undefined. */
export function getCurrency(p, categoryId) {
  const row = categoryById(p, categoryId);
  return row ? profileByRoot(p, readNumber(row.c[CATEGORY_COL.PARENT])) : undefined;
}

/**
 * A new product for a catalog item, appended to the project. The group is the
 * given one or a new one; the number is always new. The item may be a full
 * catalog record or just {code, name}.
 */
export function createProduct(p, item, { group, price = 100 } = {}) {
  if (!item) throw new Error('Select an item from the catalog.');
  const g = String(given(group) && group !== null ? group : nextGroup(p));
  const n = String(nextNumber(p));
  const code = String(item.code);
  const name = String(item.name ?? '');
  const qtd = Number(item.durability) || Number(item.magicDurability) || 0;
  const cost = String(price);
  const row = {
    id: uid(),
    s: [g, n, cost, code, '0', '0', '0', '0', '0', '0', '0', '0',
      '255', '255', '255', '255', '255', String(qtd), '0'],
    c: [g, name, 'Quantity', '1', 'EA', cost, n, '142', '145', '1', '144', '673', '518',
      code, '10', '138', '680'],
    comment: name,
  };
  p.products.push(row);
  return row;
}

/** The selectable category row for placing offers, or undefined. */
function offerCategory(p, categoryId) {
  const row = categoryById(p, categoryId);
  return row && !isMainTab(row) ? row : undefined;
}

/**
 * A new offer in a category for 1 to 10 products of distinct groups, with the
 * payment profile of the category's main tab. An empty name takes the first
 * product's client name.
 */
export function createPackage(p, categoryId, products, { name, price = 100, description = '' } = {}) {
  if (!Array.isArray(products) || products.length < 1 || products.length > SLOTS) {
    throw new Error('A package can contain between 1 and 10 products.');
  }
  const groups = products.map((row) => readNumber(row.s[P.GROUP]));
  if (new Set(groups).size !== groups.length) {
    throw new Error('Each product in a bundle must have a distinct Group ID.');
  }
  const row = offerCategory(p, categoryId);
  if (!row) throw new Error('Select a category, not a main tab.');
  const profile = paymentFields(profileByRoot(p, readNumber(row.c[CATEGORY_COL.PARENT])));
  const main = String(nextMain(p));
  const order = nextOrder(packagesIn(p, row.c[CATEGORY_COL.ID]));
  const title = name ? String(name) : products[0].c[CP.NAME];
  const cost = String(price);
  const bases = products.map((prod) => prod.s[P.GROUP]);
  const numbers = products.map((prod) => prod.s[P.NUMBER]);
  const pad = (list) => [...list, ...Array(SLOTS - list.length).fill('0')];
  // "isGift" "0" where the package file has that column; client field 9 says 185 (no gift) in both.
  const gift = PACKAGE_LAYOUTS[packageColumns(p)].gift === null ? [] : ['0'];
  const pkg = {
    id: uid(),
    s: ['0', main, main, '1', '0', cost, '0', ...gift, ...pad(bases), ...pad(numbers)],
    c: ['0', '0', main, title, '170', cost, String(description), '', '182', '185', '0', '0',
      '177', '1', '', '', '181', '200', '0', refList(bases), products[0].s[P.ITEM], '0', '1',
      refList(numbers), '0', '0', '669'],
    comment: title,
  };
  placePackage(p, pkg, row.c[CATEGORY_COL.ID], order, profile);
  p.packages.push(pkg);
  return pkg;
}

/**
 * Moves a package into a category (or keeps it in its own) and stamps the
 * currency columns from that category's tab. A package that changes category
 * gets the next display order there; one that stays keeps its order. Returns
 * the package row to use from then on (a copy where a shared row changed).
 */
export function setPackageCurrency(p, pkg, categoryId) {
  const row = offerCategory(p, categoryId);
  if (!row) throw new Error('Select a valid category.');
  const profile = paymentFields(profileByRoot(p, readNumber(row.c[CATEGORY_COL.PARENT])));
  if (sameNumber(pkg.s[K.CATEGORY], row.c[CATEGORY_COL.ID])) return stampCurrency(p, pkg, profile);
  const others = packagesIn(p, row.c[CATEGORY_COL.ID]).filter((other) => other !== pkg);
  if (others.some((other) => sameNumber(other.s[K.MAIN], pkg.s[K.MAIN]))) {
    throw new Error(`Main ID ${pkg.s[K.MAIN]} already exists in the destination category. Move stopped.`);
  }
  return placePackage(p, pkg, row.c[CATEGORY_COL.ID], nextOrder(others), profile);
}

const NO_GIFT_COLUMN = 'This package file has no "isGift" column (27-column layout), so gifting cannot be set. '
  + 'Convert the project to 28 columns under Project & guide if your server reads them.';

/**
 * Gives a row a new name (client field `column`). The row's comment (the
 * trailing comment of its server line) follows the name only where it was
 * the old name: an operator's own note on the line stays.
 */
function rename(row, column, name) {
  const old = String(row.c[column] ?? '');
  row.c[column] = String(name);
  if (String(row.comment ?? '').trim() === old.trim()) row.comment = String(name);
}

/**
 * Applies offer values in a fixed order (later ones win): name, description,
 * price, category, gift, bonus, display order. `price` writes the server and
 * the client price; `serverPrice` and `clientPrice` write one side each. A
 * refused category change leaves name, description and price already
 * written. In the 27-column package layout there is no gift column: a gift
 * value is refused and client field 9 is left as it is. Returns the package
 * row to use from then on (a copy where a shared row changed).
 */
export function updatePackage(p, target, values = {}) {
  const v = values;
  if (!Object.values(v).some(given)) return target;
  let pkg = own(p, 'packages', target);
  if (given(v.name)) rename(pkg, CK.NAME, v.name);
  if (given(v.description)) pkg.c[CK.DESCRIPTION] = String(v.description).replace(/\r?\n/g, '#');
  if (given(v.price)) {
    pkg.s[K.PRICE] = String(v.price);
    pkg.c[CK.PRICE] = String(v.price);
  }
  if (given(v.serverPrice)) pkg.s[K.PRICE] = String(v.serverPrice);
  if (given(v.clientPrice)) pkg.c[CK.PRICE] = String(v.clientPrice);
  if (given(v.category)) pkg = setPackageCurrency(p, pkg, v.category);
  if (given(v.gift)) {
    const { gift } = packageLayoutOf(pkg.s);
    if (gift === null) throw new Error(NO_GIFT_COLUMN);
    pkg.s[gift] = v.gift ? '1' : '0';
    pkg.c[CK.GIFT] = v.gift ? '184' : '185';
  }
  if (given(v.bonus)) pkg.s[K.BONUS] = String(v.bonus);
  if (given(v.order)) pkg.c[CK.ORDER] = String(v.order);
  return pkg;
}

const isTimedRow = (product) => product.c[CP.MODE] === 'Duration';

/** Makes a permanent product timed: the client shows its duration in seconds. */
function makeTimed(product, seconds) {
  const { s, c } = product;
  s[P.DURATION] = String(seconds);
  c[CP.MODE] = 'Duration';
  c[CP.AMOUNT] = s[P.DURATION];
  c[CP.UNIT] = SECONDS_UNIT;
  c[CP.MODE_CODE] = '140';
  c[CP.MODE_CODE2] = '386';
}

/** Makes a product permanent; the display quantity (field 3) stays. Values already in place are kept as written. */
function makePermanent(product) {
  const { s, c } = product;
  keepOrWrite(s, P.DURATION, '0');
  keepOrWrite(c, CP.MODE, 'Quantity');
  keepOrWrite(c, CP.UNIT, 'EA');
  keepOrWrite(c, CP.MODE_CODE, '138');
  keepOrWrite(c, CP.MODE_CODE2, '680');
}

/** A new duration of a timed product, its client amount written the way the row writes it (`timedAmount`). */
function retime(product, seconds) {
  const { amount, unit } = timedAmount(product, seconds);
  product.s[P.DURATION] = String(seconds);
  product.c[CP.AMOUNT] = amount;
  product.c[CP.UNIT] = unit;
}

/**
 * Applies product values in a fixed order: the option columns, sockets, price,
 * name, display quantity, then the duration and the mode. `price` writes the
 * server and the client price; `serverPrice` and `clientPrice` one side each.
 * A mode switch to timed writes the duration (given, else the stored one) in
 * seconds with the unit "Sec."; a switch to permanent sets the duration to 0
 * and keeps the display quantity. A duration alone on a timed product keeps
 * its client convention (`timedAmount`). Nothing is range-checked here; the
 * structural checks report values the game files cannot hold. The product
 * is written in place: a shared row is owned by the caller first (`own`).
 */
export function updateProduct(product, values = {}) {
  const v = values;
  for (const [name, column] of PRODUCT_VALUE_COLUMNS) {
    if (given(v[name])) product.s[column] = String(v[name]);
  }
  if (given(v.sockets)) {
    // Only the slots given are written: a short list never writes "undefined".
    v.sockets.slice(0, SOCKET_COUNT).forEach((value, i) => {
      if (given(value)) product.s[P.SOCKET1 + i] = String(value);
    });
  }
  if (given(v.price)) {
    product.s[P.PRICE] = String(v.price);
    product.c[CP.PRICE] = String(v.price);
  }
  if (given(v.serverPrice)) product.s[P.PRICE] = String(v.serverPrice);
  if (given(v.clientPrice)) product.c[CP.PRICE] = String(v.clientPrice);
  if (given(v.name)) rename(product, CP.NAME, v.name);
  if (given(v.quantity)) product.c[CP.AMOUNT] = String(v.quantity);
  const timed = isTimedRow(product);
  if (given(v.mode) && v.mode !== 'time') {
    makePermanent(product);
  } else if (v.mode === 'time' && !timed) {
    makeTimed(product, given(v.duration) ? v.duration : product.s[P.DURATION]);
  } else if (given(v.duration)) {
    if (timed) retime(product, v.duration);
    else product.s[P.DURATION] = String(v.duration);
  }
}

/** Sets the client display quantity and the server quantity of a permanent product to one value. */
export function setDisplayAndQtd(product, quantity) {
  if (!product || !Array.isArray(product.s) || !Array.isArray(product.c)) {
    throw new Error('Select a product first.');
  }
  const text = String(quantity);
  const n = Number(text);
  if (!/^[0-9]+$/.test(text) || n < 1 || n > 255) {
    throw new Error('Quantity must be an integer from 1 to 255 for this TXT profile.');
  }
  if (product.c[CP.MODE] !== 'Quantity' || readNumber(product.s[P.DURATION]) !== 0) {
    throw new Error('Use this helper only for permanent Quantity products with server duration 0.');
  }
  product.c[CP.AMOUNT] = String(n);
  product.s[P.QTD] = String(n);
  return product;
}
