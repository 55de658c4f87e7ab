// The Item catalog view arrives in a later version.
import { laterView } from '../later.mjs';

laterView('catalog', 'Item catalog', 'box', 'ITEM CATALOG', 'Items of the game', 'Browse the active catalog and add items as offers.');
