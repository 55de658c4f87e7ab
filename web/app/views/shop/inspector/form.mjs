// The inspector form, section by section, built from form values (the stored
// ones or the draft) and the option lists of the product's item.
import {
  DAY, INT_MAX, PRODUCT_COL as P, SOCKET_NAMES, maskOf, readNumber,
} from '../../../../core.mjs';
import { project } from '../../../session/project.mjs';
import { categoryRows } from '../../../session/selectors.mjs';
import {
  esc, attrs, btn, field, selectField, longSelect,
} from '../../../kit/markup.mjs';
import { productAsEntered, renderDeliveryFeedback } from './delivery.mjs';
import { APPLIED, FORM_ID, UNAPPLIED } from './draft.mjs';

const whole = (min, max) => ({ min, max, step: 1, inputmode: 'numeric' });

export const NO_GIFT_HINT = 'Not available: the 27-column package file has no "isGift" column.';
export const SEPARATE_PRICES_HINT = 'This offer and its product have different prices in your files. '
  + 'Each field is written only to its own row, and only when you change it.';

const caption = (title, right = '') => `<div class="section-caption"><h4>${esc(title)}</h4>${right}</div>`;
const help = (text) => `<p class="field-help">${esc(text)}</p>`;

/** A tick box in a row of boxes. */
function tick(name, label, checked, { disabled = false, title, value } = {}) {
  return `<label${attrs({ title })}><input type="checkbox" name="${esc(name)}"${attrs({ value, checked, disabled })}> ${esc(label)}</label>`;
}

/**
 * A collapsed block keeps the state the user gave it: the page patch would
 * otherwise fold it again on every render.
 */
function collapsed(id, summary, body) {
  const open = document.getElementById(id)?.open === true;
  return `<details id="${id}"${open ? ' open' : ''}><summary>${esc(summary)}</summary><div class="details-body">${body}</div></details>`;
}

/** Category rows of every tab, keeping a stored category that none of them is. */
function categoryChoices(stored) {
  const rows = categoryRows(project());
  const found = rows.find(([id]) => readNumber(id) === readNumber(stored));
  if (found) return { rows, selected: found[0] };
  return { rows: [...rows, [String(stored), `? / Category ${stored} (not in any tab)`]], selected: String(stored) };
}

function deliverySection(product, v, giftColumn) {
  const timed = v.mode === 'time';
  const gift = tick('gift', 'Allow gifting', v.gift, { disabled: !giftColumn });
  return '<section class="form-section delivery-section" aria-label="Quantity and delivery">'
    + caption('Quantity & delivery', '<span class="hint">Permanent / timed</span>')
    + '<div class="fields two">'
    + selectField('mode', 'Product type', [['quantity', 'Quantity / permanent'], ['time', 'Timed']], v.mode, { 'data-change': 'mode' })
    + field('quantity', 'Client display quantity', v.quantity, 'number', whole(1, INT_MAX))
    + field('durability', 'Server Qtd / durability', v.durability, 'number', whole(0, 255))
    + field('duration', 'Server duration (seconds)', v.duration, 'number', whole(0, INT_MAX))
    + '</div><div class="row wrap form-row">'
    + btn('Set display + Qtd\u2026', 'quantity-helper', 'secondary mini', { disabled: timed })
    + btn('Set both to 50', 'quantity-50', 'secondary mini', { disabled: timed })
    + '</div>'
    + `<div class="delivery-feedback" id="delivery-feedback" role="status" aria-live="polite">${renderDeliveryFeedback(productAsEntered(product, v))}</div>`
    + '<div class="row wrap form-row">'
    + [[DAY, '1 day'], [7 * DAY, '7 days'], [30 * DAY, '30 days']]
      .map(([seconds, label]) => btn(label, 'duration', 'secondary mini', { 'data-seconds': seconds })).join('')
    + '</div>'
    + help('Client display quantity and server Qtd/durability are independent fields. Qtd is exported in column 18 of '
      + 'CashShopProduct.txt. Matching numbers do not prove that the GameServer will deliver a stack.')
    + collapsed('inspector-advanced', 'Advanced offer settings', '<div class="fields two">'
      + field('order', 'Category display order', v.order, 'number', whole(0, 65535))
      + field('bonus', 'Bonus \u00b7 server code / value', v.bonus, 'number', whole(0, INT_MAX))
      + `</div><div class="check-row">${gift}</div>`
      + (giftColumn ? '' : help(NO_GIFT_HINT))
      + help('Gift and Bonus use the selected TXT profile. Test delivery on your GameServer before publishing.'))
    + '</section>';
}

/**
 * The price fields: one for a bundle (the offer's total) and for an offer
 * whose price is its product's; two where the imported offer and its product
 * have prices of their own, each written only to its row.
 */
function priceFields(v, bundle) {
  if (bundle) return field('price', 'Bundle total price', v.price, 'number', whole(0, INT_MAX));
  if (v.offerPrice === undefined) return field('price', 'Variant price', v.price, 'number', whole(0, INT_MAX));
  return '<div class="fields two">'
    + field('offerPrice', 'Offer price', v.offerPrice, 'number', whole(0, INT_MAX))
    + field('price', 'Variant price', v.price, 'number', whole(0, INT_MAX))
    + '</div>'
    + help(SEPARATE_PRICES_HINT);
}

function offerSection(v, bundle) {
  const category = categoryChoices(v.category);
  return '<section class="form-section" aria-label="Offer">'
    + field('packageName', 'Offer name', v.packageName, 'text', { maxlength: 100, autocomplete: 'off' })
    + field('productName', 'Product name', v.productName, 'text', { maxlength: 100, autocomplete: 'off' })
    + `<label class="field"><span>Category / currency</span>${longSelect('inspector-category', category.rows, category.selected, { name: 'category' })}</label>`
    + priceFields(v, bundle)
    + '<label class="field"><span>Offer description</span><textarea name="description" rows="2" maxlength="2500"'
    // The line break after the tag keeps a description that starts with one;
    // `data-value` carries the text for the page patch, which cannot give an
    // empty text area a text afterwards (see afterInspectorRender).
    + ` placeholder="Description shown in Kramo" data-value="${esc(v.description)}">\n${esc(v.description)}</textarea></label>`
    + '</section>';
}

function optionsSection(product, v, choices, dirty) {
  const boxes = choices.excellent.map((ex) => tick(`ex${ex.mask}`, ex.label, v[`ex${ex.mask}`] === true,
    { disabled: ex.disabled, value: ex.mask })).join('');
  const mask = dirty ? maskOf(v) : product.s[P.EXCELLENT];
  return '<section class="form-section" aria-label="Upgrades and options">'
    + caption('Upgrades & options', `<span class="pill gold">Item +${esc(product.s[P.LEVEL])}</span>`)
    + '<div class="fields two">'
    + selectField('level', 'Level', choices.level.rows, choices.level.selected)
    + selectField('option', 'Additional (rank)', choices.additional.rows, choices.additional.selected)
    + '</div><div class="check-row form-row">'
    + tick('luck', 'Luck', v.luck, choices.luck)
    + tick('skill', 'Skill', v.skill, choices.skill)
    + tick('item380', '380 option', v.item380, { ...choices.item380, title: 'Requires an entry in 380ItemType.txt' })
    + '</div>'
    + `<div class="section-caption form-row"><span id="excellent-caption">Excellent</span><span class="mono hint" id="excellent-mask">Mask ${esc(mask)}</span></div>`
    + `<div class="ex-options" role="group" aria-labelledby="excellent-caption">${boxes}</div>`
    + (choices.excellent.some((ex) => ex.unnamed)
      ? help('The loaded catalog names no Excellent options for this item; each box sets one bit of ExOpt.') : '')
    + '<div class="row wrap form-row">'
    + btn('Select allowed', 'all-excellent', 'secondary mini')
    + btn('Clear Excellent', 'no-excellent', 'secondary mini')
    + '</div></section>';
}

function socketSection(v, choices) {
  return '<section class="form-section" aria-label="Ancient and sockets">'
    + '<div class="fields two">'
    + selectField('ancient', 'Ancient \u00b7 set / code', choices.ancient.rows, choices.ancient.selected)
    + selectField('socketCount', `Sockets \u00b7 maximum ${choices.allowedSockets}`, choices.sockets, v.socketCount, { 'data-change': 'socketCount' })
    + '</div>'
    + help('254 = empty open slot. 255 = no slot. Ancient codes are preserved as raw values without inventing bonuses.')
    + collapsed('inspector-sockets', 'Socket and Harmony codes', '<div class="fields five">'
      + SOCKET_NAMES.map((name, i) => field(name, `S${i + 1}`, v[name], 'number', whole(0, 255))).join('')
      + '</div>'
      + field('harmony', 'JOH / Harmony \u00b7 raw code', v.harmony, 'number', whole(0, 255))
      + help('Seed and Harmony codes can vary between builds. The editor preserves the numeric value; verify its effect in the game.'))
    + '</section>';
}

/**
 * The server values, the errors of this product or offer, the stop of the
 * last Apply and the state line (with what the last Apply wrote differently).
 */
function appliedSection(product, issues, stop, dirty, note) {
  return '<div class="form-section applied-caption"><div class="eyebrow">APPLIED SERVER VALUES</div></div>'
    + `<div class="code-strip mono">${esc(product.s.join(' '))}</div>`
    + `<div class="form-alert">${esc(issues.join('\n'))}</div>`
    + `<div class="form-alert" id="inspector-apply-error" role="alert"${stop ? '' : ' hidden'}>${esc(stop)}</div>`
    + `<p class="state-line" id="inspector-state">${esc(dirty ? UNAPPLIED : [APPLIED, note].filter(Boolean).join(' '))}</p>`;
}

/**
 * The whole form. `view`: {pkg, product, bundle, values, choices, issues
 * (messages), stop (message of a stopped Apply), note (of the last Apply),
 * dirty, giftColumn}.
 */
export function renderForm({
  product, bundle, values, choices, issues, stop, note, dirty, giftColumn,
}) {
  // Apply checks the bounds itself (`novalidate`): the browser's own check on
  // submit gives up silently at a field inside a folded block.
  return `<form id="${FORM_ID}" autocomplete="off" novalidate aria-label="Offer settings">`
    + deliverySection(product, values, giftColumn)
    + offerSection(values, bundle)
    + optionsSection(product, values, choices, dirty)
    + socketSection(values, choices)
    + appliedSection(product, issues, stop, dirty, note)
    + '</form>';
}
