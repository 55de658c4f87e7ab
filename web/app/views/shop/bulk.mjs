// The batch bar's price and bundle tools: a percentage price change of the
// ticked offers and their products, and a new bundle made of copies of their
// components. Each dialog closes on its primary button and then checks the
// input; the whole change is one commit, so a refusal changes nothing.
import {
  PACKAGE_COL, PERCENT_MAX, PERCENT_MIN, PRICE_LIMIT, addBundle, bundleSources, getCurrency, own, priceChanges,
  priceValues, pricesLabel, pricesSummary, readBundleInput, readNumber, readPercent, updatePackage, updateProduct,
} from '../../../core.mjs';
import { commit, project } from '../../session/project.mjs';
import { itemsByCode } from '../../session/catalog.mjs';
import { setTicks, ticks } from '../../session/selection.mjs';
import { destinations, placeName } from '../../structure/index.mjs';
import { revealOffer } from './reveal.mjs';
import { field, selectField } from '../../kit/markup.mjs';
import { askForm, toast } from '../../kit/dialogs.mjs';
import { leaveGuard, registerTools } from '../../registry.mjs';

/** The ticked offers that the project still holds, as a set of ids. */
const tickedIds = () => new Set(project().packages.filter((pkg) => ticks().has(pkg.id)).map((pkg) => pkg.id));

/** "Prices ± %": scales the prices of the ticked offers and of every variant of their products. */
export async function batchPrices() {
  if (!(await leaveGuard())) return;
  const ids = tickedIds();
  if (!ids.size) return;
  const values = await askForm('Bulk price adjustment',
    `<p>Adjust prices for ${ids.size} offers and their products / variants. Each product is changed once. Results are rounded to whole currency units.</p>`
    + field('percent', 'Percentage change', '0', 'number', { min: PERCENT_MIN, max: PERCENT_MAX, step: '0.1' })
    + '<p class="hint">Examples: −10 gives a 10% discount; 25 adds 25%. Shared products may also affect other offers using them.</p>',
    'Apply prices');
  if (!values) return;
  const percent = readPercent(values.percent);
  const changes = priceChanges(project(), ids, percent);
  commit(pricesLabel(percent, changes.offers), (p) => {
    const packages = new Map(p.packages.map((row) => [row.id, row]));
    const products = new Map(p.products.map((row) => [row.id, row]));
    for (const row of changes.packages) updatePackage(p, packages.get(row.id), priceValues(row));
    for (const row of changes.products) updateProduct(own(p, 'products', products.get(row.id)), priceValues(row));
  });
  toast(pricesSummary(changes), changes.differing ? 'warning' : 'success');
}

/** "Create bundle": one new bundle of copies of the ticked offers' components, the copies at price 0. */
export async function batchBundle() {
  if (!(await leaveGuard())) return;
  const sources = bundleSources(project(), tickedIds());
  // The bundle goes into a category of the ticked offers' tab, the first ticked offer's offered first.
  const first = String(readNumber(sources.selected[0].s[PACKAGE_COL.CATEGORY]));
  const tabKey = getCurrency(project(), first)?.key;
  const places = destinations(undefined, tabKey).map(([id, label]) => [id, label]);
  const values = await askForm('Create a new bundle',
    `<p>${sources.components.length} components will be copied with new IDs. Original offers are preserved. Only the base variant is copied from offers with variants.</p>`
    + field('name', 'Bundle name', 'Moravent Bundle', 'text')
    + field('price', 'Total price', String(sources.price), 'number', { min: 0, max: PRICE_LIMIT, step: 1 })
    + (places.length ? selectField('category', 'Tab / category', places, first) : ''),
    'Create bundle');
  if (!values) return;
  const { name, price } = readBundleInput(values.name, values.price);
  const category = values.category || first;
  const { pkg, products } = commit(`New bundle: ${name}`, (p) => addBundle(p, {
    components: sources.components, category, name, price,
  }, itemsByCode()));
  setTicks([]);
  revealOffer(pkg.id, products[0].id);
  toast(`Bundle “${name}” created in ${placeName(category)} with ${products.length} components. The ticked offers are unchanged.`);
}

registerTools({
  actions: {
    'batch-prices': () => batchPrices(),
    'batch-bundle': () => batchBundle(),
  },
});
