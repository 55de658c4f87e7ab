// The rules of the bulk tools: new prices for a percentage change of the
// ticked offers and their products, and the components a new bundle copies.
// Both read the project and change nothing; the dialogs commit the result.
import {
  IBS_PACKAGE_COL, IBS_PRODUCT_COL, INT_MAX, PACKAGE_COL, PRODUCT_COL, REFERENCE_SLOTS,
} from './layout.mjs';
import { hasControlOrAt, productKey, productsByKey, readNumber } from './shoprows.mjs';
import { createPackage, createProduct, getCurrency } from './offers.mjs';
import { getReferences } from './references.mjs';

export const PRICE_LIMIT = INT_MAX;
export const PERCENT_MIN = -100;
export const PERCENT_MAX = 100000;

export const MSG = Object.freeze({
  percent: 'Invalid percentage.',
  priceLimit: `The resulting price exceeds the limit of ${PRICE_LIMIT}.`,
  fewOffers: 'Select at least two offers.',
  tooMany: 'The resulting bundle would exceed 10 components.',
  tabs: 'Select offers using the same currency.',
  bundleInput: 'Invalid name or price.',
});

/** The percentage of the dialog as a number, or the refusal: finite, from -100 to 100000. */
export function readPercent(text) {
  const trimmed = String(text ?? '').trim();
  const value = Number(trimmed);
  if (trimmed === '' || !Number.isFinite(value) || value < PERCENT_MIN || value > PERCENT_MAX) {
    throw new Error(MSG.percent);
  }
  return value;
}

// A finite number as the exact fraction digits / 10^scale of its shortest
// decimal text ("4.4", "-10", "1e-7"), so that prices are scaled without
// binary rounding: 5 × 1.1 must give 5.5 and round to 6, never 5.4999….
function exact(value) {
  const m = /^(-?)(\d+)(?:\.(\d+))?(?:e([+-]\d+))?$/.exec(String(value));
  let digits = BigInt(m[2] + (m[3] ?? ''));
  let scale = (m[3] ?? '').length - Number(m[4] ?? 0);
  if (m[1]) digits = -digits;
  if (scale < 0) {
    digits *= 10n ** BigInt(-scale);
    scale = 0;
  }
  return { digits, scale: 10n ** BigInt(scale) };
}

/** price × (1 + percent ÷ 100), rounded to the nearest whole number, halves upwards; as a BigInt. */
export function scalePrice(price, percent) {
  const a = exact(price);
  const f = exact(percent);
  const numerator = a.digits * (100n * f.scale + f.digits);
  const denominator = a.scale * 100n * f.scale;
  // floor(x + 1/2) = floor((2·numerator + denominator) / (2·denominator))
  const top = 2n * numerator + denominator;
  const bottom = 2n * denominator;
  const quotient = top / bottom;
  return top % bottom !== 0n && top < 0n ? quotient - 1n : quotient;
}

function priceOf(text, what) {
  const value = readNumber(text);
  if (!Number.isFinite(value)) {
    throw new Error(`${what} has a price that is not a number (“${text}”). Correct that price first.`);
  }
  return value;
}

/**
 * New prices for a percentage change of the packages with these ids: each
 * selected package, and every product of each group a selected package
 * references (all variants), each once, also when offers outside the
 * selection use it. The server price and the client price of a row each
 * change from their own value, so a difference between them stays as it was
 * (the checks go on reporting it). A side whose price would not change is
 * left out, and so is a row with neither, so a change of 0 % touches
 * nothing. Refuses a result above the price limit.
 *
 * Returns {packages, products, offers, differing}: the changed rows as
 * {id, server, client} with each new price as decimal text (undefined for a
 * side that stays), `offers` the number of selected packages and `differing`
 * the number of changed rows whose server and client prices differed.
 */
export function priceChanges(p, ids, percent) {
  const wanted = ids instanceof Set ? ids : new Set(ids);
  const selected = p.packages.filter((pkg) => wanted.has(pkg.id));
  const groups = new Set();
  for (const pkg of selected) for (const ref of getReferences(pkg)) groups.add(ref.group);
  const changes = {
    packages: [], products: [], offers: selected.length, differing: 0,
  };
  const scaled = (text, what) => {
    const old = priceOf(text, what);
    const next = scalePrice(old, percent);
    if (next > BigInt(PRICE_LIMIT)) throw new Error(MSG.priceLimit);
    return Number(next) === old ? undefined : String(next);
  };
  const add = (list, row, serverText, clientText, what) => {
    const server = scaled(serverText, what);
    const client = scaled(clientText, what);
    if (server === undefined && client === undefined) return;
    list.push({ id: row.id, server, client });
    if (readNumber(serverText) !== readNumber(clientText)) changes.differing += 1;
  };
  for (const pkg of selected) {
    add(changes.packages, pkg, pkg.s[PACKAGE_COL.PRICE], pkg.c[IBS_PACKAGE_COL.PRICE],
      `The offer “${pkg.c[IBS_PACKAGE_COL.NAME]}”`);
  }
  for (const product of p.products) {
    if (!groups.has(readNumber(product.s[PRODUCT_COL.GROUP]))) continue;
    add(changes.products, product, product.s[PRODUCT_COL.PRICE], product.c[IBS_PRODUCT_COL.PRICE],
      `The product “${product.c[IBS_PRODUCT_COL.NAME]}”`);
  }
  return changes;
}

/** The values of `updatePackage` and `updateProduct` for one changed row of `priceChanges`. */
export const priceValues = ({ server, client }) => ({ serverPrice: server, clientPrice: client });

/**
 * The toast after a price change: how many offers and products changed, and
 * how many of them had different server and client prices (each side was
 * changed from its own price, so they still differ).
 */
export function pricesSummary(changes) {
  const count = (n, one, many) => `${n} ${n === 1 ? one : many}`;
  const head = `Prices changed on ${count(changes.packages.length, 'offer', 'offers')} and `
    + `${count(changes.products.length, 'product', 'products')}.`;
  if (!changes.differing) return head;
  return `${head} ${count(changes.differing, 'row had', 'rows had')} different server and client prices: `
    + 'each side was changed from its own price, so they still differ. The Validation view lists them.';
}

/** The change label: "Prices -10% for 3 offers", the percentage in its shortest decimal form. */
export const pricesLabel = (percent, offers) => `Prices ${String(percent)}% for ${offers} offers`;

/**
 * What a new bundle from the packages with these ids copies: the selected
 * packages in project order, their components in slot order (the referenced
 * product of each slot, which is the base variant), and the sum of their
 * prices. Refuses fewer than two offers, more than ten components, offers of
 * more than one tab, and a reference that names no product (a copy without
 * it would silently lose a component).
 */
export function bundleSources(p, ids) {
  const wanted = ids instanceof Set ? ids : new Set(ids);
  const selected = p.packages.filter((pkg) => wanted.has(pkg.id));
  if (selected.length < 2) throw new Error(MSG.fewOffers);
  const byKey = productsByKey(p.products);
  const components = [];
  for (const pkg of selected) {
    for (const ref of getReferences(pkg)) {
      const product = byKey.get(productKey(ref.group, ref.number));
      if (!product) {
        throw new Error(`The offer “${pkg.c[IBS_PACKAGE_COL.NAME]}” references product ${ref.group}:${ref.number}, which does not exist. Fix or remove that reference before making a bundle of it.`);
      }
      components.push(product);
    }
    if (components.length > REFERENCE_SLOTS) throw new Error(MSG.tooMany);
  }
  const tabs = new Set(selected.map((pkg) => getCurrency(p, pkg.s[PACKAGE_COL.CATEGORY])?.key));
  if (tabs.size > 1) throw new Error(MSG.tabs);
  const price = selected.reduce((sum, pkg) => {
    const value = readNumber(pkg.s[PACKAGE_COL.PRICE]);
    return Number.isFinite(value) ? sum + value : sum;
  }, 0);
  return { selected, components, price };
}

/** The bundle dialog's name and price, or the refusal: a name a game file can hold, a price of digits up to the limit. */
export function readBundleInput(name, price) {
  const trimmed = String(name ?? '').trim();
  const digits = String(price ?? '');
  if (!trimmed || hasControlOrAt(trimmed) || !/^[0-9]+$/.test(digits) || BigInt(digits) > BigInt(PRICE_LIMIT)) {
    throw new Error(MSG.bundleInput);
  }
  return { name: trimmed, price: String(BigInt(digits)) };
}

/**
 * Adds the new bundle to a project (a working copy): for each component a new
 * product of the component's item (the catalog's record, else the code and
 * the component's own name) that copies every column of the component but
 * its new group and number and a price of 0, and its comment; then one
 * package in `category` that references them in order, with the name and the
 * price given. Returns {pkg, products}.
 */
export function addBundle(p, { components, category, name, price }, itemsByCode) {
  const products = components.map((source) => {
    const item = itemsByCode.get(readNumber(source.s[PRODUCT_COL.ITEM]))
      ?? { code: source.s[PRODUCT_COL.ITEM], name: source.c[IBS_PRODUCT_COL.NAME] };
    const row = createProduct(p, item, { price: 0 });
    const group = row.s[PRODUCT_COL.GROUP];
    const number = row.s[PRODUCT_COL.NUMBER];
    row.s = [...source.s];
    row.c = [...source.c];
    row.s[PRODUCT_COL.GROUP] = group;
    row.c[IBS_PRODUCT_COL.GROUP] = group;
    row.s[PRODUCT_COL.NUMBER] = number;
    row.c[IBS_PRODUCT_COL.NUMBER] = number;
    row.s[PRODUCT_COL.PRICE] = '0';
    row.c[IBS_PRODUCT_COL.PRICE] = '0';
    row.comment = source.comment;
    return row;
  });
  return { products, pkg: createPackage(p, category, products, { name, price }) };
}
