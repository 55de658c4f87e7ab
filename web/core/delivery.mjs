// The delivery facts of a product: what the client shows, what the server
// delivers, and the warnings about multi-unit deliveries.
import { IBS_PRODUCT_COL as CP, PRODUCT_COL as P } from './layout.mjs';
import { findItem, readNumber } from './shoprows.mjs';

/**
 * The delivery facts of a product and the warnings about multi-unit
 * deliveries. `itemsByCode` is an optional code -> item map of the catalog.
 */
export function deliveryInfo(product, catalog, itemsByCode) {
  const display = readNumber(product.c[CP.AMOUNT]);
  const qtd = readNumber(product.s[P.QTD]);
  const duration = readNumber(product.s[P.DURATION]);
  const timed = product.c[CP.MODE] === 'Duration';
  const code = readNumber(product.s[P.ITEM]);
  const item = catalog ? (itemsByCode ? itemsByCode.get(code) : findItem(catalog, code)) : undefined;
  const declared = item ? item.itemOverlap : undefined;
  const overlap = Number.isInteger(declared) && declared >= 0 ? declared : null;
  const warnings = [];
  if (!timed && display > 1) {
    warnings.push({
      code: 'delivery-unverified',
      message: 'Multiple units are displayed. This is not proof of stack delivery: test a new purchase and relog on the target GameServer.',
    });
    if (display !== qtd) {
      warnings.push({
        code: 'quantity-mismatch',
        message: `Client display quantity (${display}) differs from server Qtd/durability (${qtd}). Review both fields; the editor will not silently synchronize them.`,
      });
    }
    if (overlap === 0 || overlap === 1) {
      warnings.push({
        code: 'catalog-not-stackable',
        message: 'The loaded Item.xml reference does not declare a multi-unit ItemOverlap for this item. Do not assume that Qtd creates extra items.',
      });
    } else if (overlap !== null && (display > overlap || qtd > overlap)) {
      warnings.push({
        code: 'catalog-overlap-limit',
        message: `The requested quantity exceeds ItemOverlap=${overlap} in the loaded catalog. Check the active client/server configuration before publishing.`,
      });
    }
  }
  return { display, qtd, duration, timed, overlap, warnings };
}
