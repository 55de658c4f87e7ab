// The right-hand panel of the Shop view: which product of the selected offer
// is edited, and the panel that shows it (nothing selected, a missing
// reference, or the head, preview, component or variant block and the form).
import {
  IBS_PACKAGE_COL as CK, IBS_PRODUCT_COL as CP, PRODUCT_COL as P,
  getReferences, hasGiftColumn, productVariants, readNumber, storedValues,
} from '../../../../core.mjs';
import { project } from '../../../session/project.mjs';
import { activeCatalog, itemsByCode } from '../../../session/catalog.mjs';
import { selectedPackage, selectedProduct } from '../../../session/selection.mjs';
import { offerIndex } from '../../../session/offerindex.mjs';
import { currentIssues } from '../../../session/checks.mjs';
import { thumb } from '../../../kit/thumb.mjs';
import {
  esc, icon, btn, selectOptions,
} from '../../../kit/markup.mjs';
import { optionChoices } from './choices.mjs';
import {
  applyStop, draftFor, noteFor, valuesOfEntries,
} from './draft.mjs';
import { renderForm } from './form.mjs';

const SHOWN_ISSUES = 4;

/**
 * The product the inspector edits: the selected product when its group is
 * referenced by the offer (any variant of a component), else the first
 * component (the selection keeps itself so; this only reads it).
 */
export function inspectedProduct(pkg) {
  const groups = new Set(getReferences(pkg).map((r) => r.group));
  const chosen = selectedProduct();
  return chosen && groups.has(readNumber(chosen.s[P.GROUP])) ? chosen : offerIndex(project()).components(pkg)[0];
}

/** The selected offer and its inspected product with what the panel and the actions need to know. */
export function inspected() {
  const pkg = selectedPackage();
  const product = pkg ? inspectedProduct(pkg) : undefined;
  if (!pkg || !product) return { pkg, product };
  const components = offerIndex(project()).components(pkg);
  return {
    pkg,
    product,
    components,
    bundle: components.length > 1,
    base: components[0] === product,
  };
}

const panel = (body) => `<aside class="panel inspector" aria-label="Offer inspector">${body}</aside>`;

function emptyPanel() {
  return panel('<div class="inspector-empty">'
    + `<div class="eyebrow">PRODUCT INSPECTOR</div><div class="empty-mark">${icon('settings', 28)}</div>`
    + '<h3>Every option, under control.</h3>'
    + '<p class="muted">Select an offer to edit it. Skill, Excellent, Ancient, 380 and socket restrictions come from the loaded catalog.</p>'
    + '<div class="code-strip mono">Client + Server<br>19 / 28 · 17 / 27 / 7 columns</div></div>');
}

function missingPanel() {
  return panel('<div class="inspector-empty"><h3>Missing reference</h3>'
    + '<p class="muted">This package has no valid products.</p>'
    + `${btn('View errors', 'nav-check', 'primary')}</div>`);
}

function head() {
  return '<div class="inspector-head"><div class="row spread"><div><div class="eyebrow">PRODUCT INSPECTOR</div><h3>Configure offer</h3></div>'
    + '<div class="row">'
    + btn(icon('copy'), 'duplicate', 'icon-button', { title: 'Duplicate offer', 'aria-label': 'Duplicate offer' })
    + btn(icon('trash'), 'delete', 'icon-button danger', { title: 'Delete offer', 'aria-label': 'Delete offer' })
    + '</div></div>'
    + '<div class="form-actions">'
    + '<button type="submit" form="inspector-form" class="button primary">Apply changes</button>'
    + btn('Reset options', 'reset-options', 'secondary')
    + '</div></div>';
}

/** The item's section and index ("14:13"), from the catalog item, else from the code, with a title that says what they are. */
function sectionPill(code) {
  const item = itemsByCode().get(code);
  const [section, index] = item ? [item.section, item.index] : [Math.floor(code / 512), code % 512];
  const words = `Item section ${section}, index ${index}`;
  return `<span class="pill gold" title="${esc(words)}">${esc(`${section}:${index}`)}</span>`;
}

/**
 * The picture and name of what is edited: for a bundle the offer's name (its
 * components are chosen below), else the item's. The item's section and
 * index stand beside it, their tooltip saying what they are.
 */
function preview({ pkg, product, bundle }) {
  const code = readNumber(product.s[P.ITEM]);
  const item = itemsByCode().get(code);
  const title = bundle ? pkg.c[CK.NAME] : (item ? item.name : product.c[CP.NAME]);
  return '<div class="inspector-preview">'
    + thumb(itemsByCode(), code, 'item-hero')
    + `<div>${sectionPill(code)}`
    + `<h3>${esc(title)}</h3>`
    + `<p class="mono muted">Item ${esc(product.s[P.ITEM])} · ${esc(product.s[P.GROUP])}:${esc(product.s[P.NUMBER])}</p></div>`
    + '</div>';
}

const keyText = (product) => `${product.s[P.GROUP]}:${product.s[P.NUMBER]}`;

function componentBlock({ product, components, bundle, base }) {
  if (bundle) {
    const rows = components.map((row) => [row.id, `${row.c[CP.NAME]} · ${keyText(row)}`]);
    return '<div class="form-section inspector-members">'
      + '<label class="field"><span>Bundle component</span>'
      + `<select id="member-select">${selectOptions(rows, product.id)}</select></label>`
      + '<div class="row wrap form-row">'
      + btn('Add component', 'add-member', 'secondary mini')
      + btn('Remove component', 'remove-member', 'secondary mini danger')
      + '</div></div>';
  }
  const variants = productVariants(project(), product);
  const select = variants.length > 1
    ? '<label class="field form-row"><span>Price / quantity variant</span><select id="variant-select">'
      + selectOptions(variants.map((row) => [row.id,
        `#${row.s[P.NUMBER]} · ${row.c[CP.AMOUNT]} ${row.c[CP.UNIT]} · ${row.s[P.PRICE]} coins`]), product.id)
      + '</select></label>'
    : '';
  return '<div class="form-section inspector-members">'
    + `<div class="row spread wrap"><span class="hint">${variants.length} variant(s)</span><span class="row wrap">`
    + btn('+ Variant', 'add-variant', 'secondary mini')
    + (variants.length > 1 && !base ? btn('Delete variant', 'remove-variant', 'secondary mini danger') : '')
    + btn('+ Bundle', 'add-member', 'secondary mini')
    + `</span></div>${select}</div>`;
}

/** Messages of the first error-level issues of the last checks that name this product or this offer. */
function issueMessages(pkg, product) {
  const found = [];
  for (const issue of currentIssues()) {
    if (issue.level !== 'error' || (issue.entity !== pkg.id && issue.entity !== product.id)) continue;
    found.push(issue.msg);
    if (found.length === SHOWN_ISSUES) break;
  }
  return found;
}

/** The form values to show: the draft while it holds unapplied input for this offer and product, else the stored ones. */
function formValues(view) {
  const stored = storedValues(view.pkg, view.product, view);
  const draft = draftFor(view.pkg, view.product);
  return { values: draft ? { ...stored, ...valuesOfEntries(draft.values) } : stored, fromDraft: Boolean(draft) };
}

/** The inspector panel. */
export function renderInspector() {
  const view = inspected();
  if (!view.pkg) return emptyPanel();
  if (!view.product) return missingPanel();
  const { values, fromDraft } = formValues(view);
  return panel(head()
    + preview(view)
    + componentBlock(view)
    + renderForm({
      product: view.product,
      bundle: view.bundle,
      values,
      choices: optionChoices(activeCatalog(), itemsByCode(), view.product),
      issues: issueMessages(view.pkg, view.product),
      stop: fromDraft ? applyStop() : '',
      note: noteFor(project(), view.pkg, view.product),
      dirty: fromDraft,
      giftColumn: hasGiftColumn(project()),
    }));
}
