// Draws the application icon of the Windows executable from the client's favicon
// (web/favicon.svg, the "MV" mark), so that the window, the taskbar and Explorer
// show the same mark as the browser tab. Sizes 16 to 64 are 32-bit bitmaps (every
// Windows version reads them), 256 is a PNG as Windows expects at that size.
//
//   node host/windows/draw-icon.mjs <out.ico>
//
// The favicon is read with a real XML parser; its shapes are filled with the
// rasteriser of the item icons. Only what the mark uses is understood: a rounded
// <rect> and <path>s of straight lines (M L H V Z, absolute or relative). Anything
// else stops the build instead of drawing a wrong icon.
import { readFileSync, writeFileSync, renameSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';
import { DOMParser } from '@xmldom/xmldom';
import { Canvas } from '../../catalog/icons/raster.mjs';
import { roundRect } from '../../catalog/icons/shapes.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const FAVICON = resolve(HERE, '..', '..', 'web', 'favicon.svg');
export const ICON_SIZES = [16, 24, 32, 48, 64, 256];

/** The favicon as a list of { polygons, rgb } in its own view box units, and that box. */
export function readMark(svgText) {
  const doc = new DOMParser().parseFromString(svgText, 'image/svg+xml');
  const svg = doc.documentElement;
  if (svg.localName !== 'svg') throw new Error('favicon.svg: the root element is not <svg>.');
  const box = (svg.getAttribute('viewBox') || '').trim().split(/[\s,]+/).map(Number);
  if (box.length !== 4 || box.some((v) => !Number.isFinite(v)) || box[2] <= 0 || box[3] <= 0) {
    throw new Error('favicon.svg: a viewBox of four numbers is required.');
  }
  const shapes = [];
  for (let el = svg.firstChild; el; el = el.nextSibling) {
    if (el.nodeType !== 1) continue;
    const rgb = colour(el.getAttribute('fill'));
    const num = (name) => Number(el.getAttribute(name) || 0);
    if (el.localName === 'rect') {
      shapes.push({ polygons: roundRect(num('x'), num('y'), num('width'), num('height'), num('rx') || num('ry')), rgb });
    } else if (el.localName === 'path') {
      shapes.push({ polygons: pathPolygons(el.getAttribute('d') || ''), rgb });
    } else {
      throw new Error(`favicon.svg: <${el.localName}> cannot be drawn into the application icon.`);
    }
  }
  return { box, shapes };
}

function colour(fill) {
  const m = /^#([0-9a-f]{6})$/i.exec(fill || '');
  if (!m) throw new Error(`favicon.svg: fill "${fill}" is not a #rrggbb colour.`);
  return [0, 2, 4].map((i) => parseInt(m[1].slice(i, i + 2), 16) / 255);
}

/** The polygons of an SVG path made of straight lines. */
export function pathPolygons(d) {
  const tokens = d.match(/[a-zA-Z]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g) || [];
  const polygons = [];
  let current = null;
  let x = 0;
  let y = 0;
  let command = '';
  let i = 0;
  const next = () => {
    const v = Number(tokens[i++]);
    if (!Number.isFinite(v)) throw new Error(`favicon.svg: path "${d}" is missing a number.`);
    return v;
  };
  while (i < tokens.length) {
    if (/[a-zA-Z]/.test(tokens[i])) command = tokens[i++];
    const rel = command === command.toLowerCase();
    if (!current && /^[LHVZ]$/i.test(command)) throw new Error(`favicon.svg: path "${d}" draws before a move.`);
    switch (command.toUpperCase()) {
      case 'M':
        [x, y] = rel ? [x + next(), y + next()] : [next(), next()];
        current = [[x, y]];
        polygons.push(current);
        command = rel ? 'l' : 'L'; // further pairs after a move are lines
        break;
      case 'L':
        [x, y] = rel ? [x + next(), y + next()] : [next(), next()];
        current.push([x, y]);
        break;
      case 'H':
        x = rel ? x + next() : next();
        current.push([x, y]);
        break;
      case 'V':
        y = rel ? y + next() : next();
        current.push([x, y]);
        break;
      case 'Z':
        [x, y] = current[0];
        current = null;
        command = '';
        break;
      default:
        throw new Error(`favicon.svg: path command "${command}" cannot be drawn into the application icon.`);
    }
  }
  return polygons;
}

/** RGBA pixels (straight alpha) of the mark at size × size pixels. */
export function drawMark({ box, shapes }, size) {
  const [bx, by, bw, bh] = box;
  const s = size / Math.max(bw, bh);
  const canvas = new Canvas(size, size);
  for (const { polygons, rgb } of shapes) {
    canvas.fill(polygons.map((poly) => poly.map(([px, py]) => [(px - bx) * s, (py - by) * s])), { rgb });
  }
  return canvas.rgba([0, 0, 0]);
}

// Hand-written: node:zlib has crc32 only from Node 20.15 on.
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

export function png(rgba, size) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'ascii');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr.set([8, 6, 0, 0, 0], 8); // 8 bits per channel, RGBA, no interlace
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) rows.set(rgba.subarray(y * size * 4, (y + 1) * size * 4), y * (size * 4 + 1) + 1);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** A 32-bit icon bitmap: header, BGRA rows bottom-up, then the 1-bit transparency mask. */
export function dib(rgba, size) {
  const maskStride = Math.ceil(size / 32) * 4;
  const out = Buffer.alloc(40 + size * size * 4 + maskStride * size);
  out.writeUInt32LE(40, 0);
  out.writeInt32LE(size, 4);
  out.writeInt32LE(size * 2, 8); // colour rows and mask rows
  out.writeUInt16LE(1, 12);
  out.writeUInt16LE(32, 14);
  out.writeUInt32LE(size * size * 4 + maskStride * size, 20);
  for (let y = 0; y < size; y++) {
    const src = (size - 1 - y) * size * 4;
    for (let x = 0; x < size; x++) {
      const p = src + x * 4;
      const at = 40 + (y * size + x) * 4;
      out.set([rgba[p + 2], rgba[p + 1], rgba[p], rgba[p + 3]], at);
      if (rgba[p + 3] === 0) out[40 + size * size * 4 + y * maskStride + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  return out;
}

/** The .ico file: directory, one entry per image, then the images. */
export function ico(images) {
  const dir = Buffer.alloc(6 + 16 * images.length);
  dir.writeUInt16LE(1, 2);
  dir.writeUInt16LE(images.length, 4);
  let offset = dir.length;
  images.forEach(({ size, data }, n) => {
    const e = 6 + 16 * n;
    dir[e] = size >= 256 ? 0 : size;
    dir[e + 1] = size >= 256 ? 0 : size;
    dir.writeUInt16LE(1, e + 4); // planes
    dir.writeUInt16LE(32, e + 6); // bits per pixel
    dir.writeUInt32LE(data.length, e + 8);
    dir.writeUInt32LE(offset, e + 12);
    offset += data.length;
  });
  return Buffer.concat([dir, ...images.map((im) => im.data)]);
}

export function applicationIcon(svgText) {
  const mark = readMark(svgText);
  return ico(ICON_SIZES.map((size) => {
    const rgba = drawMark(mark, size);
    return { size, data: size >= 256 ? png(rgba, size) : dib(rgba, size) };
  }));
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const out = process.argv[2];
  if (!out) {
    console.error('usage: node host/windows/draw-icon.mjs <out.ico>');
    process.exit(2);
  }
  writeFileSync(`${out}.tmp`, applicationIcon(readFileSync(FAVICON, 'utf8')));
  renameSync(`${out}.tmp`, out);
}
