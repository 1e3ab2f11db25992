// Carries out one data request of the app core over the local web server's
// routes, with the desktop panel's paths, defaults and result shapes: never
// fails, every problem becomes a result the core can show.
//
// A host has three calls, each resolving to {status, body} (body as text):
//   get(pathAndQuery)        GET of an "/api/..." path
//   setup()                  the setup facts, as bytes of JSON or null
//   save(bodyObject)         POST "/api/overrides/save" with {"overrides", "groups"?}
// The desktop panel saves through its kit with "/api/overrides/save?map=…";
// the browser reaches the same kit request through the server's POST route,
// which builds that path from the body.

// The query text of (name, value) pairs, without the leading "?": letters,
// digits and "-._~" as they are, every other UTF-8 byte as %XX (so "&", "=",
// "+", "%", "#", spaces, newlines and non-ASCII never stand bare).
export function query(pairs) {
  const encode = (text) => {
    let out = "";
    for (const byte of new TextEncoder().encode(text)) {
      const c = String.fromCharCode(byte);
      out += /[A-Za-z0-9\-._~]/.test(c) ? c : "%" + byte.toString(16).toUpperCase().padStart(2, "0");
    }
    return out;
  };
  return pairs.map(([name, value]) => `${encode(name)}=${encode(value)}`).join("&");
}

// The host's reply body as a JSON value (any top-level value); null when it
// does not parse.
function bodyValue(text) {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

const isObject = (v) => v !== null && typeof v === "object" && !Array.isArray(v);

// {ok: true, body} on 200; otherwise {ok: false, message}: the body's "error"
// text, or "HTTP " and the status.
async function asResult(reply) {
  const { status, body } = await reply;
  const value = bodyValue(body);
  if (status === 200) return { ok: true, body: value };
  if (isObject(value) && typeof value.error === "string") return { ok: false, message: value.error };
  return { ok: false, message: `HTTP ${status}` };
}

const stringOr = (request, key, fallback) => (typeof request[key] === "string" ? request[key] : fallback);
const memberOrNull = (body, key) => (isObject(body) && key in body ? body[key] : null);
const wholeOrZero = (body, key) => {
  const v = isObject(body) ? body[key] : undefined;
  return typeof v === "number" && Number.isInteger(v) ? v : 0;
};
const errorResult = (message) => ({ kind: "error", message });

function overridesResult(result) {
  if (!result.ok) return { kind: "overrides", editable: false, overrides: {} };
  const body = result.body;
  return {
    kind: "overrides",
    editable: isObject(body) && typeof body.editable === "boolean" ? body.editable : false,
    overrides: isObject(body) && "overrides" in body ? body.overrides : {},
    groups: isObject(body) && "groups" in body ? body.groups : {},
  };
}

function idsList(request) {
  const ids = request.ids;
  if (!Array.isArray(ids) || !ids.every((id) => typeof id === "string")) return [];
  return ids;
}

// The server takes at most 500 app keys in one "/api/meta" request (each new
// key may cost a lookup on the network): a longer list is asked for in parts
// of this many, which also keep each request line well within the server's
// head limit, and the answers are merged.
export const META_IDS_PER_REQUEST = 200;

// `into`'s members, then `from`'s, as own members even when one is named
// "__proto__".
function merged(into, from) {
  for (const [key, value] of Object.entries(isObject(from) ? from : {})) {
    Object.defineProperty(into, key, { value, enumerable: true, writable: true, configurable: true });
  }
  return into;
}

// Carries out one request (its JSON text) through `host`; resolves to the
// result object the core accepts under "result".
export async function run(requestText, host) {
  let request = bodyValue(requestText);
  if (!isObject(request)) request = {};
  const kind = typeof request.kind === "string" ? request.kind : "";

  switch (kind) {
    case "status": {
      const r = await asResult(host.get("/api/status"));
      if (!r.ok) return errorResult(r.message);
      return { kind: "status", latest_ios: memberOrNull(r.body, "latest_ios"), latest_mac: memberOrNull(r.body, "latest_mac") };
    }
    case "events": {
      const q = query([
        ["device", stringOr(request, "device", "ios")],
        ["start", stringOr(request, "start", "")],
        ["end", stringOr(request, "end", "")],
      ]);
      const r = await asResult(host.get(`/api/events?${q}`));
      return r.ok ? { kind: "events", events: r.body } : errorResult(r.message);
    }
    case "meta": {
      const ids = idsList(request);
      const ask = (part) => asResult(host.get(`/api/meta?${query([["ids", part.join("\n")]])}`));
      if (ids.length <= META_IDS_PER_REQUEST) {
        const r = await ask(ids);
        return r.ok ? { kind: "meta", meta: r.body } : errorResult(r.message);
      }
      const meta = {};
      for (let i = 0; i < ids.length; i += META_IDS_PER_REQUEST) {
        const r = await ask(ids.slice(i, i + META_IDS_PER_REQUEST));
        if (!r.ok) return errorResult(r.message);
        merged(meta, r.body);
      }
      return { kind: "meta", meta };
    }
    case "hourTotals": {
      const q = query([
        ["device", stringOr(request, "device", "ios")],
        ["tz", stringOr(request, "tz", "UTC")],
      ]);
      const r = await asResult(host.get(`/api/hour-totals?${q}`));
      return r.ok ? { kind: "hourTotals", totals: r.body } : errorResult(r.message);
    }
    case "overrides":
      return overridesResult(await asResult(host.get("/api/overrides")));
    case "saveOverrides": {
      // Nothing to save reads the overrides instead.
      if (!("overrides" in request)) return overridesResult(await asResult(host.get("/api/overrides")));
      const body = { overrides: request.overrides };
      if ("groups" in request) body.groups = request.groups;
      return overridesResult(await asResult(host.save(body)));
    }
    case "progress": {
      const r = await asResult(host.get("/api/progress"));
      if (!r.ok) return errorResult(r.message);
      return { kind: "progress", done: wholeOrZero(r.body, "done"), total: wholeOrZero(r.body, "total") };
    }
    case "setup": {
      const bytes = await host.setup();
      const facts = bytes == null ? null : bodyValue(bytes);
      return { kind: "setup", facts: facts !== null && typeof facts === "object" ? facts : null };
    }
    default:
      return errorResult("unknown request");
  }
}
