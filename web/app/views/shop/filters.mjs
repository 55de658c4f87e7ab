// What the offer list shows besides the tab and the category: the search text
// and the page. This module alone changes them. Another tab or category, or
// another offer chosen through its place, starts at the first page; a new
// project starts without a search, so that it is not shown through one.
import { onProjectChange } from '../../session/project.mjs';
import { onSelectionChange } from '../../session/selection.mjs';

const list = { search: '', page: 0 };

/** The search text as typed. */
export const searchText = () => list.search;

/** The page asked for, from 0 (the list shows it clamped to the pages that exist). */
export const requestedPage = () => list.page;

/** A new search text: the list starts at its first page. */
export function setSearch(text) {
  list.search = String(text ?? '');
  list.page = 0;
}

/** Shows a page of the list (from 0). */
export function setPage(page) {
  list.page = Math.max(0, page);
}

onSelectionChange((what) => {
  if (what.place) list.page = 0;
});

onProjectChange((kind) => {
  if (kind === 'replace' || kind === 'start' || kind === 'restore') {
    list.search = '';
    list.page = 0;
  }
});
