// Writing XML text for the configuration layouts that the catalog import reads.

const escapeAttr = (s) => String(s).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

/** Attributes in the given order, `undefined` values left out, each with its leading blank. */
export const attributes = (attrs) => Object.entries(attrs)
  .filter(([, v]) => v !== undefined)
  .map(([k, v]) => ` ${k}="${escapeAttr(v)}"`)
  .join('');

/** An empty element. */
export const element = (name, attrs) => `<${name}${attributes(attrs)} />`;
