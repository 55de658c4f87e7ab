// The category rail beside the offer list: "All offers" and one entry per
// category of the current tab (choose it; edit it), with offer counts.
import { CATEGORY_COL, orderedCategories, readNumber } from '../../../core.mjs';
import { project } from '../../session/project.mjs';
import { currentTab } from '../../session/selection.mjs';
import { categoryCount } from '../../session/offerindex.mjs';
import { esc, fmt, icon } from '../../kit/markup.mjs';

/**
 * The rail of the current tab. The chosen entry is marked after drawing
 * (`markChosenCategory`), so that choosing a category does not draw the rail
 * again.
 */
export function renderSubcategoryRail() {
  const p = project();
  const tab = currentTab();
  const rows = tab ? orderedCategories(p, tab.root) : [];
  const entries = rows.map((row) => {
    const id = readNumber(row.c[CATEGORY_COL.ID]);
    const name = row.c[CATEGORY_COL.NAME];
    return '<div class="subcategory-item">'
      + `<button type="button" data-action="category-select" data-category="${id}" data-context-action="category-edit"`
      + ` data-subcat-id="${esc(row.id)}" data-id="${esc(row.id)}">`
      + `${esc(name)} <small title="Offers in this category">${fmt(categoryCount(p, id))}</small></button>`
      + `<button type="button" class="subcategory-menu" data-action="category-edit" data-id="${esc(row.id)}"`
      + ` title="Edit category" aria-label="Edit category ${esc(name)}">⋯</button></div>`;
  }).join('');
  return '<nav class="subcategory-rail" aria-label="Categories">'
    + '<div class="row spread"><span class="eyebrow">CATEGORIES</span>'
    + `<button type="button" class="icon-button mini" data-action="category-add" title="New category" aria-label="New category">${icon('plus', 15)}</button></div>`
    + '<button type="button" class="subcategory-all" data-action="category-select" data-category="">All offers</button>'
    + (rows.length ? `<div class="rail-list">${entries}</div>` : '<p class="rail-help">No categories yet. Create your first list.</p>')
    + `<button type="button" class="button secondary mini wide" data-action="category-add">${icon('plus', 15)} Category</button>`
    + '<p class="rail-help">Select a category, then add items from the catalog.</p>'
    + '</nav>';
}

/** Marks the rail's entry of the chosen category (ID as text; empty: all offers) in the page. */
export function markChosenCategory(categoryId) {
  const rail = document.querySelector('#main .subcategory-rail');
  if (!rail) return;
  const want = categoryId === '' ? '' : String(readNumber(categoryId));
  for (const button of rail.querySelectorAll('[data-action="category-select"]')) {
    const chosen = button.dataset.category === want;
    const holder = button.classList.contains('subcategory-all') ? button : button.closest('.subcategory-item');
    holder.classList.toggle('active', chosen);
    if (chosen) button.setAttribute('aria-current', 'true'); else button.removeAttribute('aria-current');
  }
}
