import { laterView } from '../later.mjs';

laterView('store', 'Shop', 'store', 'SHOP', 'Offers of the open project', 'Offers, variants and bundles of every main tab.');
