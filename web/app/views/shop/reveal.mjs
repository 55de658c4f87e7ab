// Showing an offer that was just made: chosen in the inspector, in its tab
// and category, on the page of the list that holds it (a search that would
// hide it is cleared), scrolled into view.
import { packagesById } from '../../session/selectors.mjs';
import { project } from '../../session/project.mjs';
import { selectOffer } from '../../session/selection.mjs';
import { showView } from '../../registry.mjs';
import { PAGE_SIZE } from './offers.mjs';
import { searchText, setPage, setSearch } from './filters.mjs';
import { shownOffers } from './list.mjs';

/** Shows the offer (internal id) with one of its products in the Shop view. */
export function revealOffer(offerId, productId) {
  selectOffer(offerId, productId, { place: true });
  const pkg = packagesById(project()).get(offerId);
  if (searchText() && !shownOffers().includes(pkg)) setSearch('');
  const at = shownOffers().indexOf(pkg);
  if (at >= 0) setPage(Math.floor(at / PAGE_SIZE));
  showView('store');
  document.querySelector(`#main .offer-open[data-id="${CSS.escape(offerId)}"]`)?.scrollIntoView({ block: 'nearest' });
}
