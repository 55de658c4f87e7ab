// Turns a pictogram design into pixels: icon size from the item's width × height
// (160 px on the longer side), the design fitted into it (long designs such as
// swords lie on the diagonal of a squarish icon), and a tint per item code.
import { Canvas } from './raster.mjs';
import { boundary } from './shapes.mjs';
import { PICTOGRAMS, OUTLINE } from './pictograms.mjs';

export const ICON_SIZE = 160;
const MARGIN = 0.05; // of the longer side, on every edge
const OUTLINE_PX = 2.2;

/** Pixel size of an item's icon: ICON_SIZE on the longer side, the item's proportions. */
export function iconSize(item) {
  const w = Math.max(1, item.width ?? 1);
  const h = Math.max(1, item.height ?? 1);
  const long = Math.max(w, h);
  return [Math.round((ICON_SIZE * w) / long), Math.round((ICON_SIZE * h) / long)];
}

/**
 * Draws the pictogram of `kind` into a canvas of width × height pixels, untinted.
 * The design's parts are collected first, so that their true extent (not the
 * design box) is fitted into the icon.
 */
export function drawPictogram(kind, width, height) {
  const design = PICTOGRAMS[kind];
  if (!design) throw new Error(`No pictogram for the kind "${kind}".`);
  const parts = [];
  design.draw({ fill: (shape, paint) => parts.push({ shape, paint }), body: (shape, paint) => parts.push({ shape, paint, outlined: true }) });
  const points = parts.flatMap((part) => part.shape.flat());
  const [x0, x1] = [Math.min(...points.map((q) => q[0])), Math.max(...points.map((q) => q[0]))];
  const [y0, y1] = [Math.min(...points.map((q) => q[1])), Math.max(...points.map((q) => q[1]))];
  const [dw, dh] = [x1 - x0, y1 - y0];

  const m = MARGIN * Math.max(width, height);
  const [aw, ah] = [width - 2 * m, height - 2 * m];
  const diagonal = dw / dh < 0.55 && aw / ah > 0.75;
  const extent = diagonal ? [(dw + dh) / Math.SQRT2, (dw + dh) / Math.SQRT2] : [dw, dh];
  const s = Math.min(aw / extent[0], ah / extent[1]);
  const [c, sn] = diagonal ? [Math.SQRT1_2, Math.SQRT1_2] : [1, 0];
  const map = ([x, y]) => {
    const [dx, dy] = [x - x0 - dw / 2, y - y0 - dh / 2];
    return [width / 2 + s * (dx * c - dy * sn), height / 2 + s * (dx * sn + dy * c)];
  };
  const toPixels = (shape) => shape.map((p) => p.map(map));
  const canvas = new Canvas(width, height);
  for (const { shape, paint, outlined } of parts) {
    if (outlined) canvas.fill(toPixels(boundary(shape, (2 * OUTLINE_PX) / s)), OUTLINE);
    canvas.fill(toPixels(shape), paint);
  }
  return canvas;
}

/**
 * The tint of an item: hues a golden angle apart from code to code, so that
 * neighbouring items never share a colour; saturation and lightness vary a little.
 */
export function tintOf(code) {
  const h = (code * 137.508) % 360;
  const s = 0.52 + 0.08 * (code % 3);
  const l = 0.46 + 0.04 * (code % 2);
  const f = (n) => {
    const k = (n + h / 30) % 12;
    return l - s * Math.min(l, 1 - l) * Math.max(-1, Math.min(k - 3, 9 - k, 1));
  };
  return [f(0), f(8), f(4)];
}
