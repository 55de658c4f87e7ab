// Drawing: the frame around the views (navigation, bars) and the current
// view, patched into the page. A view's markup is rebuilt as text, but only
// the elements that differ are changed in the page (morphdom), so the rest
// keeps its place, its loaded pictures and the focus and caret of the control
// the user is in. A view may split itself into regions that are drawn on
// their own, each only when what it shows has changed: a page step of the
// offer list draws the list, not the inspector beside it.
import { packageColumns } from '../../core.mjs';
import { canRedo, canUndo, project } from '../session/project.mjs';
import { currentErrorCount, onlyEmptyShop } from '../session/checks.mjs';
import { viewList, currentView } from '../registry.mjs';
import morphdom from '../../vendor/morphdom-esm.js';
import { $, esc, icon } from '../kit/markup.mjs';
import { focusSelector, restoreFocus } from '../kit/focus.mjs';

/**
 * Puts markup into a part of the page, changing only the elements that
 * differ. The contents of a region's container are left to the region
 * (`drawRegions`).
 */
function patch(container, html) {
  morphdom(container, `<div>${html}</div>`, {
    childrenOnly: true,
    onBeforeElUpdated: (from, to) => !from.isEqualNode(to),
    // A long list box drawn without its options keeps the ones in the page
    // (see longSelect) and takes the chosen value, as its default too (what a
    // form reset puts back) — as if its options had been drawn with it marked;
    // none chosen shows the first.
    onElUpdated: (el) => {
      if (!el.hasAttribute('data-keep-options')) return;
      const value = el.dataset.value;
      for (const option of el.options) {
        const chosen = option.value === value;
        if (option.defaultSelected !== chosen) option.defaultSelected = chosen;
      }
      if (el.value !== value) el.value = value;
      if (el.selectedIndex < 0 && el.options.length) el.selectedIndex = 0;
    },
    onBeforeElChildrenUpdated: (from, to) => !to.hasAttribute('data-keep-options') && !from.hasAttribute('data-region'),
  });
}

/** Sets the text of a frame element only when it differs. */
function setText(selector, text) {
  const el = $(selector);
  if (el.textContent !== text) el.textContent = text;
  return el;
}

/** The Validation entry's badge: the number of errors, a tick, or, for a shop without offers yet, that it is empty. */
function checkBadge(errors, empty) {
  if (empty) return '<span class="count" title="The shop is empty: import your files or add offers">empty</span>';
  return `<span class="count${errors ? ' bad' : ''}">${errors ? errors : '✓'}</span>`;
}

function renderNav(view, errors, empty) {
  patch($('#nav'), viewList().map(({ key, title, icon: iconName }) => {
    const badge = key === 'check' ? checkBadge(errors, empty) : '';
    const current = view.key === key;
    return `<button type="button" class="nav-item${current ? ' active' : ''}" data-action="nav" data-view="${esc(key)}"`
      + `${current ? ' aria-current="page"' : ''}>${icon(iconName)}<span class="nav-title">${esc(title)}</span>${badge}</button>`;
  }).join(''));
}

function renderBars(p, view) {
  setText('#side-project-name', p.name).title = p.name;
  // The package file's layout: 28 columns, or 27 without "isGift".
  setText('#side-project-profile', `MUDevs • TXT 19/${packageColumns(p)}`);
  setText('#view-crumb', view.title);
  // The work area is the page's main landmark, named after the view it shows.
  if ($('#main').getAttribute('aria-label') !== view.title) $('#main').setAttribute('aria-label', view.title);
  setText('#crumb-profile', 'MUDevs • S' + p.season);
  $('#undo').disabled = !canUndo();
  $('#redo').disabled = !canRedo();
  setText('#schema-state', `${p.packages.length} offers • ${p.products.length} products • `
    + (p.imported ? 'Imported profile' : 'Default profile'));
}

// What each region container in the page was last drawn with.
const drawnWith = new WeakMap();

const sameDeps = (a, b) => a !== undefined && a.length === b.length && a.every((value, i) => Object.is(value, b[i]));

/**
 * Draws each region of the view whose container is new or whose values
 * changed, and runs its `after` hook when it was drawn.
 */
function drawRegions(view) {
  for (const [name, part] of Object.entries(view.regions ?? {})) {
    const container = document.getElementById(`region-${name}`);
    if (!container) continue;
    const deps = part.deps();
    if (sameDeps(drawnWith.get(container), deps)) continue;
    patch(container, part.render());
    drawnWith.set(container, deps);
    part.after?.();
  }
}

let lastView = null;

/** Draws navigation, bars and what changed of the current view. */
export function draw() {
  const p = project();
  if (!p) return;
  const view = currentView();
  renderNav(view, currentErrorCount(), onlyEmptyShop());
  renderBars(p, view);
  if (lastView !== view.key) {
    // A view shown anew starts at its top.
    if (lastView !== null) $('#main').scrollTop = 0;
    lastView = view.key;
  }
  const focused = focusSelector(document.activeElement);
  patch($('#main'), view.render());
  drawRegions(view);
  view.afterRender?.();
  restoreFocus(focused);
}
