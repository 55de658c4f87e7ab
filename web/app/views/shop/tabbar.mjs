// The tab bar above the offer list: one joined pair of buttons per main tab
// (choose it; edit it), with its offer count and its currency as tooltip.
import { hasPaymentProfile, orderedRubrics } from '../../../core.mjs';
import { project } from '../../session/project.mjs';
import { currentTab } from '../../session/selection.mjs';
import { tabCount } from '../../session/offerindex.mjs';
import { esc, fmt, icon, btn } from '../../kit/markup.mjs';

const currencyTip = (tab) => (hasPaymentProfile(tab) ? `Currency: ${tab.label}` : 'Currency not configured');

export function renderRubricBar() {
  const p = project();
  const current = currentTab();
  const tabs = orderedRubrics(p).map((tab) => {
    const active = tab === current;
    const key = esc(tab.key);
    return `<div class="rubric-tab${active ? ' active' : ''}">`
      + `<button type="button" data-action="currency" data-key="${key}" data-context-action="rubric-edit" data-rubric-key="${key}"`
      + ` title="${esc(currencyTip(tab))}"${active ? ' aria-current="true"' : ''}>${esc(tab.name)} <small>${fmt(tabCount(p, tab.key))}</small></button>`
      + `<button type="button" class="rubric-gear" data-action="rubric-edit" data-key="${key}" title="Rename / change currency"`
      + ` aria-label="Edit tab ${esc(tab.name)}">${icon('settings', 15)}</button></div>`;
  }).join('');
  const caption = current && hasPaymentProfile(current)
    ? `Selected tab currency: <b class="accent">${esc(current.label)}</b>`
    : '<span class="danger">Choose a currency for this tab before adding products.</span>';
  return '<section class="panel rubric-bar" aria-label="Main tabs">'
    + '<div class="row spread"><span class="eyebrow">MAIN TABS</span><div class="row">'
    + btn('Manage tabs', 'categories', 'quiet mini')
    + btn(`${icon('plus', 15)} Main tab`, 'rubric-add', 'secondary mini')
    + '</div></div>'
    + `<div class="rubric-tabs">${tabs}</div>`
    + `<p class="rubric-caption">${caption} <span class="faint">The tab name does not change the currency charged.</span></p>`
    + '</section>';
}
