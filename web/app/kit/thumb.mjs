// The icon frame of an item, used by every view that shows one. A picture
// that cannot be loaded is hidden by the shell's one load-error listener,
// which gives the frame the tooltip "Image unavailable" and notes the
// picture here: later renders draw its frame the same way, so that patching
// the page does not bring the broken picture back.
import { readNumber } from '../../core.mjs';
import { esc, icon } from './markup.mjs';

export const IMAGE_UNAVAILABLE = 'Image unavailable';

// Addresses (as written in the markup) of pictures that failed to load.
const failed = new Set();

/** Notes a picture that failed to load. */
export function pictureFailed(img) {
  const src = img.getAttribute('src');
  if (src) failed.add(src);
}

/**
 * The frame (class `frame`) of the item with that code (none: null) among
 * `items` (code -> item of the catalog in use): its picture, lazily loaded,
 * or the box symbol.
 */
export function thumb(items, code, frame = 'thumb') {
  const item = code === null || code === undefined ? undefined : items.get(readNumber(code));
  if (!item?.image) return `<span class="${esc(frame)}">${icon('box', 30)}</span>`;
  const broken = failed.has(item.image);
  return `<span class="${esc(frame)}"${broken ? ` title="${IMAGE_UNAVAILABLE}"` : ''}>`
    + `<img src="${esc(item.image)}" alt="${esc(item.name)}" loading="lazy" decoding="async"${broken ? ' hidden' : ''}></span>`;
}
