// The icon frame of an item, used by every view that shows one. A picture
// that cannot be loaded is hidden by the shell's one load-error listener,
// which gives the frame the tooltip "Image unavailable".
import { readNumber } from '../../core.mjs';
import { state } from '../session/state.mjs';
import { esc, icon } from './markup.mjs';

/** The frame (class `frame`) of the item with that code (none: null): its picture, lazily loaded, or the box symbol. */
export function thumb(code, frame = 'thumb') {
  const item = code === null || code === undefined ? undefined : state.itemsByCode.get(readNumber(code));
  const inner = item?.image
    ? `<img src="${esc(item.image)}" alt="${esc(item.name)}" loading="lazy" decoding="async">`
    : icon('box', 30);
  return `<span class="${esc(frame)}">${inner}</span>`;
}
