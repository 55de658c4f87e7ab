import { laterView } from '../later.mjs';

laterView('categories', 'Tabs / categories', 'catalog', 'TABS & CATEGORIES', 'Main tabs and categories', 'The tab bar of the in-game shop and the categories inside each tab.');
