// The Validation view: every issue of the structural checks, whether errors
// block the export, and the jump from an issue to the offer, product or
// category it names. The list shows one page at a time, filtered by level and
// by file, each entry saying where its issue is; it is one Tab stop, and the
// arrow keys move inside it (and on to the next or previous page).
import { catalogDisagreement, messageOf, productUsage } from '../../../core.mjs';
import { project } from '../../session/project.mjs';
import { activeCatalog } from '../../session/catalog.mjs';
import { currentErrorCount, currentIssues } from '../../session/checks.mjs';
import { selectedOfferId } from '../../session/selection.mjs';
import {
  head, btn, icon, esc, fmt, selectOptions,
} from '../../kit/markup.mjs';
import { toast } from '../../kit/dialogs.mjs';
import { focusRow } from '../../kit/focus.mjs';
import {
  registerView, render, open, canOpen, leaveGuard, navigate,
} from '../../registry.mjs';
import {
  FILE_FILTERS, LEVEL_FILTERS, PAGE_SIZE, issuePage, moveCursor, selectIssues,
} from './entries.mjs';

const UNUSED_PRODUCT = 'Unused product: preserved in the files. View the preview or correct the source before importing.';

// What the list shows: this view's own filters, page and cursor (the entry
// that holds the list's one Tab stop, as a position in the filtered list).
const shown = {
  level: '', file: '', page: 0, cursor: 0,
};
const filters = () => ({ level: shown.level, file: shown.file });
const picked = () => selectIssues(project(), currentIssues(), shown.level, shown.file);

function issueEntry({ index, issue, where }, position, cursor) {
  const error = issue.level === 'error';
  return `<li><button type="button" class="issue${error ? '' : ' warning'}" data-action="issue" data-index="${index}"`
    + ` tabindex="${position === cursor ? 0 : -1}">`
    + icon(error ? 'alert' : 'check')
    + `<b>${error ? 'ERROR' : 'WARNING'}</b>`
    + `<span class="issue-body"><span class="issue-text">${esc(issue.msg)}</span>`
    + (where ? `<span class="issue-where">${esc(where)}</span>` : '')
    + '</span>'
    + (issue.entity ? icon('arrow', 16) : '')
    + '</button></li>';
}

function filterBar(issues, errors) {
  const counts = { '': issues.length, error: errors, warning: issues.length - errors };
  const levels = LEVEL_FILTERS.map((f) => [f.value, `${f.label} (${fmt(counts[f.value])})`]);
  const files = [['', 'All files'], ...FILE_FILTERS.map((f) => [f.value, f.label])];
  return '<div class="filterbar issue-filters">'
    + `<label class="field"><span>Level</span><select id="checks-level">${selectOptions(levels, shown.level)}</select></label>`
    + `<label class="field"><span>File</span><select id="checks-file">${selectOptions(files, shown.file)}</select></label>`
    + '</div>';
}

/** The page of the filtered list on screen: the one asked for, kept within the pages that exist. */
const currentPage = () => issuePage(project(), currentIssues(), { ...filters(), page: shown.page });

function resultList(issues, errors) {
  const page = currentPage();
  const cursor = page.start <= shown.cursor && shown.cursor < page.end ? shown.cursor : page.start;
  const caption = page.count
    ? `Showing ${fmt(page.first)}–${fmt(page.last)} of ${fmt(page.count)}`
    : 'No issue matches these filters.';
  const list = page.count
    ? `<ul class="issues" aria-labelledby="issues-caption" data-keys="issue-list">${page.entries.map((entry, i) => issueEntry(entry, page.start + i, cursor)).join('')}</ul>`
    : '';
  return filterBar(issues, errors)
    + `<div class="list-label"><span id="issues-caption">${caption}</span>`
    + (page.count ? '<span class="issue-keys">↑ ↓ move · Page Up/Down turn pages · Enter opens</span>' : '')
    + '</div>'
    + list
    + (page.pages > 1
      ? `<div class="list-footer"><span>Page ${fmt(page.page + 1)} of ${fmt(page.pages)}</span><span class="row">`
        + btn('‹', 'checks-prev', 'quiet mini', { disabled: !page.hasPrev, 'aria-label': 'Previous page' })
        + btn('›', 'checks-next', 'quiet mini', { disabled: !page.hasNext, 'aria-label': 'Next page' })
        + '</span></div>'
      : '');
}

// The fit of the shop and the catalog, per issue list: a list is made once per
// project and catalog, so renders in between reuse the count.
const fits = new WeakMap();

/** When many products disagree with the catalog in use, the hint to check the catalog first. */
function catalogHint(issues) {
  if (!fits.has(issues)) fits.set(issues, catalogDisagreement(project(), activeCatalog(), issues));
  const fit = fits.get(issues);
  if (!fit.large) return '';
  return `<div class="banner catalog-hint" role="note">${icon('catalog')} <b>${fmt(fit.disagreeing)} of ${fmt(fit.products)} products disagree with the item catalog in use</b>`
    + ` (${fmt(fit.errors)} catalog errors, ${fmt(fit.missing)} items not in the catalog). If your server's items differ from it,`
    + ' import the server\'s Item folder (XML or TXT files) in the Item catalog: the checks then follow your items. '
    + `${btn('Open Item catalog', 'checks-catalog', 'secondary mini')}</div>`;
}

export function renderChecks() {
  const issues = currentIssues();
  const errors = currentErrorCount();
  const warnings = issues.length - errors;
  const summary = errors
    ? `<div class="banner danger" role="alert">${icon('alert')} <b>${errors} errors block export</b>`
    : `<div class="banner success">${icon('check')} <b>Structure ready for export</b>`;
  const results = issues.length
    ? resultList(issues, errors)
    : '<div class="empty"><h3>No structural issues detected.</h3>'
      + '<p class="muted">Export to a separate folder and check delivery on a test server.</p></div>';
  return head('PRE-EXPORT CHECK', 'Client + server validation',
    'IDs, references, options, limits, prices, currency codes and encoding.', btn('Check again', 'recheck'))
    + `${summary}<br>${warnings} warnings. File validation does not replace a purchase and relog test in the game.</div>`
    + catalogHint(issues)
    + '<section class="panel" aria-labelledby="results-title">'
    + `<div class="panel-head"><h2 id="results-title">Validation results</h2><span class="pill">${fmt(issues.length)}</span></div>`
    + `<div class="panel-body">${results}</div>`
    + '</section>'
    + '<div class="banner closing-note"><b>What this editor does not assume:</b> editing text cannot enable custom '
    + 'bonuses, Errtel Rank or options absent from the GameServer schema. Unknown file formats are not guessed '
    + 'or repaired automatically, and imported IDs are not renumbered.</div>';
}

/** Puts the list's cursor on a position of the filtered list, turning the page when needed, and focuses it. */
function moveTo(position) {
  const list = picked();
  if (position < 0 || position >= list.length) return;
  shown.cursor = position;
  shown.page = Math.floor(position / PAGE_SIZE);
  render();
  document.querySelector(`#main [data-action="issue"][data-index="${list[position]}"]`)?.focus();
}

function listKeys(event) {
  const entry = event.target.closest?.('[data-action="issue"]');
  if (!entry) return;
  const list = picked();
  const at = list.indexOf(Number(entry.dataset.index));
  const to = moveCursor(event.key, at, list.length, PAGE_SIZE);
  if (to === null) return;
  event.preventDefault();
  moveTo(to);
}

/** Opens an offer (with one of its products) in the Shop view; false when the user kept unapplied changes. */
async function openOffer(packageId, productId) {
  if (!(await leaveGuard())) return false;
  if (!canOpen('offer')) return false;
  await open('offer', packageId, productId);
  return selectedOfferId() === packageId;
}

export async function jumpIssue(index) {
  const issue = currentIssues()[index];
  // The checks name a row by its internal ID; a row object is accepted as well.
  const entity = issue?.entity;
  const id = typeof entity === 'string' ? entity : entity?.id;
  if (!id) return;
  const p = project();
  const pkg = p.packages.find((row) => row.id === id);
  if (pkg) {
    if (await openOffer(pkg.id)) focusRow(pkg.id);
    return;
  }
  const product = p.products.find((row) => row.id === id);
  if (product) {
    const [first] = productUsage(p, product);
    if (first) {
      if (await openOffer(first.id, product.id)) focusRow(first.id);
      return;
    }
  } else if (p.categories.some((row) => row.id === id)) {
    try {
      await open('categories');
      focusRow(id);
    } catch (error) {
      toast(messageOf(error), 'error');
    }
    return;
  }
  toast(UNUSED_PRODUCT, 'warning');
}

function chooseEntry(event, element) {
  const index = Number(element.dataset.index);
  const at = picked().indexOf(index);
  if (at >= 0) shown.cursor = at;
  return jumpIssue(index);
}

function setFilter(name) {
  return (event, select) => {
    shown[name] = select.value;
    shown.page = 0;
    shown.cursor = 0;
    render();
  };
}

function turnPage(step) {
  return () => {
    shown.page = Math.max(0, currentPage().page + step);
    shown.cursor = shown.page * PAGE_SIZE;
    render();
  };
}

registerView({
  key: 'check',
  title: 'Validation',
  icon: 'check',
  render: renderChecks,
  actions: {
    recheck: () => {
      render();
      toast('Validation updated.');
    },
    issue: chooseEntry,
    'checks-prev': turnPage(-1),
    'checks-next': turnPage(1),
    'checks-catalog': () => navigate('catalog'),
  },
  changes: {
    'checks-level': setFilter('level'),
    'checks-file': setFilter('file'),
  },
  keys: { 'issue-list': listKeys },
});
