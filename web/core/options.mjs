// Per-item option rules and option texts, derived from the working catalog.
// The checks apply the capability record to every product; the inspector uses
// it to enable its controls.

import { EXCELLENT_MASKS } from './layout.mjs';
import { findItem } from './shoprows.mjs';

const EXCELLENT_BITS = new Set(EXCELLENT_MASKS);

const own = (table, key) => (table && Object.hasOwn(table, key) ? table[key] : undefined);

/**
 * The capability record of an item code (number or decimal text). `itemsByCode`
 * is an optional code -> item map that callers who look up many codes build
 * once; without it the item is found by a search of the catalog's items.
 *
 * An empty option list is a list: an item that has one takes skill and luck
 * from it (and so allows neither), while an item without an entry falls back
 * to its own `skill` and `option` values.
 */
export function capabilities(catalog, code, itemsByCode) {
  const n = Number(code);
  const key = String(n);
  const item = (itemsByCode ? itemsByCode.get(n) : findItem(catalog, n)) ?? null;
  const list = own(catalog?.options, key);
  const options = Array.isArray(list) ? list : null;
  const set = own(catalog?.ancients, key);
  const sockets = Number(own(catalog?.sockets, key));
  return {
    item,
    options,
    excellent: options ? options.filter((o) => EXCELLENT_BITS.has(o?.mask)) : [],
    skill: options ? options.some((o) => o?.type === 0) : Boolean(item && Number(item.skill)),
    luck: options ? options.some((o) => o?.type === 1) : Boolean(item && Number(item.option)),
    add: options?.find((o) => o?.type === 2) ?? null,
    socket: Number.isFinite(sockets) ? sockets : 0,
    item380: Array.isArray(catalog?.item380) && catalog.item380.includes(n),
    ancient: [0, 1, 2].map((i) => (Array.isArray(set) ? Number(set[i]) || 0 : 0)),
  };
}

/**
 * The display text of an option at a rank (the additional option's level; 1
 * for excellent options). "%s" is the damage kind, "%d" the value times the
 * rank and "%%" a percent sign, replaced in exactly that order.
 */
export function optionLabel(option, rank = 1) {
  const name = option && typeof option.name === 'string' ? option.name : '';
  const value = Number(option?.value ?? 0) * rank;
  return name.replaceAll('%s', 'DMG').replaceAll('%d', String(value)).replaceAll('%%', '%');
}
