// Entry of the browser client. The views register in navigation order (the
// first one is the default view), the shared flows and the tab and category
// tools register their actions, then the shell starts.
import { start } from './app/shell/index.mjs';
import './app/flows/index.mjs';
import './app/structure/index.mjs';
import './app/views/shop/index.mjs';
import './app/views/tabs/index.mjs';
import './app/views/catalog/index.mjs';
import './app/views/checks/index.mjs';
import './app/views/files/index.mjs';
import './app/views/settings/index.mjs';

start();
