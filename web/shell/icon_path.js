// Where the browser asks for an app's icon.

// The request path of an image key, as the desktop panel writes it: "/icon/"
// and the key with letters, marks and digits (of any script) kept and every
// other character written as its UTF-8 bytes in "%XX" form, so that "?", "#",
// "%", "/" and ".." in a key (keys come from other devices) stay part of it.
// Null for a key the browser would still fold into another path: "%2E" and
// "%2E%2E" alone are "." and ".." to its URL parser.
export function iconPath(key) {
  let encoded = "";
  for (const ch of key) {
    if (/[\p{L}\p{M}\p{N}]/u.test(ch)) {
      encoded += ch;
    } else {
      for (const byte of new TextEncoder().encode(ch)) encoded += "%" + byte.toString(16).toUpperCase().padStart(2, "0");
    }
  }
  if (encoded === "%2E" || encoded === "%2E%2E") return null;
  return `/icon/${encoded}`;
}
