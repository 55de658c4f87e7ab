// Draws the item icons of the built-in catalog into web/assets/<code>.webp: one
// pictogram per kind of item (web/core/iconkinds.mjs), tinted per item, lossless
// WebP with alpha (icons/webp-lossless.mjs); and one picture per kind,
// web/assets/kind-<kind>.webp, for the items of an imported catalog whose codes
// the built-in catalog has no icon for. Deterministic; a quick no-op when the icons are
// up to date (a stamp of the catalog's items and of the drawing code).
//
//   node catalog/build-icons.mjs [--force]
import { readFileSync, writeFileSync, mkdirSync, readdirSync, existsSync, renameSync, unlinkSync } from 'node:fs';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createHash } from 'node:crypto';
import { iconKind, KINDS, kindPicture } from '../web/core/iconkinds.mjs';
import { drawPictogram, iconSize, tintOf, ICON_SIZE } from './icons/render.mjs';
import { encodeWebpLossless } from './icons/webp-lossless.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const WEB = resolve(HERE, '..', 'web');
const ASSETS = join(WEB, 'assets');
// The stamp lives outside web/, which the host embeds whole.
const STAMP = resolve(HERE, '..', 'node_modules', '.kramo-icons-stamp');

/**
 * One entry per item that has an `image`, then one per kind: where it goes,
 * which pictogram, what size, which tint (an item's by its code; a kind's by
 * the kind's place in the list, square).
 */
export function iconPlan(catalog) {
  const items = catalog.items.filter((it) => it.image).map((it) => {
    if (it.image !== `assets/${it.code}.webp`) throw new Error(`Item ${it.code}: unexpected image path "${it.image}".`);
    const [width, height] = iconSize(it);
    return { code: it.code, file: join(WEB, it.image), kind: iconKind(it), width, height, tint: it.code };
  });
  const kinds = KINDS.map((kind, i) => ({
    code: `kind ${kind}`, file: join(WEB, kindPicture(kind)), kind, width: ICON_SIZE, height: ICON_SIZE, tint: i,
  }));
  return [...items, ...kinds];
}

function stampOf(plan) {
  const hash = createHash('sha256');
  hash.update(JSON.stringify(plan.map((e) => [e.code, e.kind, e.width, e.height, e.tint])));
  for (const f of ['build-icons.mjs', '../web/core/iconkinds.mjs', ...readdirSync(join(HERE, 'icons')).sort().map((n) => `icons/${n}`)]) {
    hash.update(f).update(readFileSync(join(HERE, f)));
  }
  return hash.digest('hex');
}

function main() {
  const started = Date.now();
  const plan = iconPlan(JSON.parse(readFileSync(join(WEB, 'catalog.json'), 'utf8')));
  const stamp = stampOf(plan);
  const force = process.argv.includes('--force');
  if (!force && existsSync(STAMP) && readFileSync(STAMP, 'utf8') === stamp && plan.every((e) => existsSync(e.file))) {
    console.log(`Item icons are up to date (${plan.length} in web/assets, ${KINDS.length} of them the pictures of the kinds).`);
    return;
  }
  mkdirSync(ASSETS, { recursive: true });
  if (existsSync(STAMP)) unlinkSync(STAMP); // a half-finished run must not look finished

  const drawings = new Map(); // one drawing per kind and size, tinted per item
  const drawing = (e) => {
    const key = `${e.kind} ${e.width}x${e.height}`;
    if (!drawings.has(key)) drawings.set(key, drawPictogram(e.kind, e.width, e.height));
    return drawings.get(key);
  };
  for (const e of plan) {
    writeFileSync(`${e.file}.tmp`, encodeWebpLossless(e.width, e.height, drawing(e).rgba(tintOf(e.tint))));
    renameSync(`${e.file}.tmp`, e.file);
  }

  const wanted = new Set(plan.map((e) => e.file));
  const stale = readdirSync(ASSETS).filter((n) => !wanted.has(join(ASSETS, n))); // web/assets holds only icons
  for (const n of stale) unlinkSync(join(ASSETS, n));
  mkdirSync(dirname(STAMP), { recursive: true });
  writeFileSync(STAMP, stamp);
  console.log(`Drew ${plan.length} item icons and pictures of kinds (${drawings.size} pictogram drawings) into web/assets in ${((Date.now() - started) / 1000).toFixed(1)} s`
    + `${stale.length ? `; removed ${stale.length} stale` : ''}.`);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  try {
    main();
  } catch (e) {
    console.error(e.message);
    process.exit(1);
  }
}
