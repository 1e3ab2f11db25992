// The JavaScript shell's rules, which mirror the desktop panel's: the data
// adapter's paths, defaults and results, and the facade's handling of the
// core's replies (render coalescing, unchanged view models, errors, timers).
import assert from "node:assert/strict";
import { test } from "node:test";

import { META_IDS_PER_REQUEST, query, run } from "../shell/data_adapter.js";
import { iconPath } from "../shell/icon_path.js";
import { PanelCore } from "../shell/panel_core.js";

// A host that answers every GET with `reply` and records what it was asked.
function fakeHost(reply = { status: 200, body: "{}" }, facts = null) {
  const asked = [];
  return {
    asked,
    get: async (path) => (asked.push(["GET", path]), typeof reply === "function" ? reply(path) : reply),
    save: async (body) => (asked.push(["POST", body]), reply),
    setup: async () => (asked.push(["setup"]), facts),
  };
}

test("the data adapter's paths, defaults and results", async () => {
  const cases = [
    [{ kind: "events" }, { status: 200, body: "[]" }, ["GET", "/api/events?device=ios&start=&end="], { kind: "events", events: [] }],
    [{ kind: "meta", ids: ["a", "b"] }, { status: 200, body: "{}" }, ["GET", "/api/meta?ids=a%0Ab"], { kind: "meta", meta: {} }],
    [{ kind: "meta", ids: ["a", 3] }, { status: 200, body: "{}" }, ["GET", "/api/meta?ids="], { kind: "meta", meta: {} }],
    [{ kind: "hourTotals", device: "mac" }, { status: 200, body: "null" }, ["GET", "/api/hour-totals?device=mac&tz=UTC"], { kind: "hourTotals", totals: null }],
    [{ kind: "hourTotals", tz: "Etc/GMT+3" }, { status: 200, body: "x" }, ["GET", "/api/hour-totals?device=ios&tz=Etc%2FGMT%2B3"], { kind: "hourTotals", totals: null }],
    [{ kind: "status" }, { status: 200, body: '{"latest_ios":"t"}' }, ["GET", "/api/status"], { kind: "status", latest_ios: "t", latest_mac: null }],
    [{ kind: "progress" }, { status: 200, body: '{"done":2.5,"total":4}' }, ["GET", "/api/progress"], { kind: "progress", done: 0, total: 4 }],
    [{ kind: "events" }, { status: 404, body: '{"error":"not found"}' }, ["GET", "/api/events?device=ios&start=&end="], { kind: "error", message: "not found" }],
    [{ kind: "status" }, { status: 500, body: "" }, ["GET", "/api/status"], { kind: "error", message: "HTTP 500" }],
    [{ kind: "overrides" }, { status: 200, body: '{"editable":true,"overrides":{"a":"games"}}' }, ["GET", "/api/overrides"],
      { kind: "overrides", editable: true, overrides: { a: "games" }, groups: {} }],
    [{ kind: "overrides" }, { status: 502, body: "" }, ["GET", "/api/overrides"], { kind: "overrides", editable: false, overrides: {} }],
    // The browser saves through the server's POST route, which builds the kit's save path from the body.
    [{ kind: "saveOverrides", overrides: { x: "games" } }, { status: 200, body: '{"editable":true,"overrides":{"x":"games"},"groups":{}}' },
      ["POST", { overrides: { x: "games" } }], { kind: "overrides", editable: true, overrides: { x: "games" }, groups: {} }],
    [{ kind: "saveOverrides", overrides: {}, groups: { social: "productive" } }, { status: 200, body: "{}" },
      ["POST", { overrides: {}, groups: { social: "productive" } }], { kind: "overrides", editable: false, overrides: {}, groups: {} }],
    [{ kind: "saveOverrides" }, { status: 200, body: "{}" }, ["GET", "/api/overrides"], { kind: "overrides", editable: false, overrides: {}, groups: {} }],
    [{ kind: "Status" }, null, null, { kind: "error", message: "unknown request" }],
  ];
  for (const [request, reply, call, result] of cases) {
    const host = fakeHost(reply);
    assert.deepEqual(await run(JSON.stringify(request), host), result, JSON.stringify(request));
    assert.deepEqual(host.asked, call ? [call] : [], JSON.stringify(request));
  }
  assert.deepEqual(await run("not json", fakeHost()), { kind: "error", message: "unknown request" });
  assert.deepEqual(await run('{"kind":"setup"}', fakeHost(undefined, "not json")), { kind: "setup", facts: null });
  assert.deepEqual(await run('{"kind":"setup"}', fakeHost(undefined, '{"disk_access":true}')), { kind: "setup", facts: { disk_access: true } });
  // Everything that may not stand bare in a query is encoded, UTF-8 bytes included.
  assert.equal(query([["a b", "x&y=z+%#ç\n~.-_"]]), "a%20b=x%26y%3Dz%2B%25%23%C3%A7%0A~.-_");
});

test("a long list of app keys is asked for in parts and merged", async () => {
  const ids = Array.from({ length: 2 * META_IDS_PER_REQUEST + 1 }, (_, i) => `app${i}`);
  ids.push("__proto__");
  const host = fakeHost((path) => {
    const asked = decodeURIComponent(path.slice("/api/meta?ids=".length)).split("\n");
    return { status: 200, body: JSON.stringify(Object.fromEntries(asked.map((id) => [id, { name: id.toUpperCase() }]))) };
  });
  const result = await run(JSON.stringify({ kind: "meta", ids }), host);
  assert.equal(host.asked.length, 3);
  assert.ok(host.asked.every(([, path]) => decodeURIComponent(path).split("\n").length <= META_IDS_PER_REQUEST));
  assert.deepEqual(Object.keys(result.meta), ids);
  assert.equal(result.meta.__proto__.name, "__PROTO__");
  assert.equal(Object.getPrototypeOf(result.meta), Object.prototype);
  // One part refused: the whole request fails as one.
  const refusing = fakeHost((path) => (path.includes("app400") ? { status: 400, body: '{"error":"too many ids"}' } : { status: 200, body: "{}" }));
  assert.deepEqual(await run(JSON.stringify({ kind: "meta", ids }), refusing), { kind: "error", message: "too many ids" });
});

test("an icon is asked for by its key encoded as the desktop panel does", () => {
  const rows = [
    ["mac:com.apple.Safari", "/icon/mac%3Acom%2Eapple%2ESafari"],
    ["category:games", "/icon/category%3Agames"],
    ["Ünï é/x y", "/icon/Ünï%20é%2Fx%20y"],
    ["e\u0301", "/icon/e\u0301"], // a combining mark stays
    ["\u{1F600}", "/icon/%F0%9F%98%80"], // a symbol is encoded
    ["a?b#c", "/icon/a%3Fb%23c"],
    ["100%", "/icon/100%25"],
    ["../../x", "/icon/%2E%2E%2F%2E%2E%2Fx"],
    ["\uD800", "/icon/%EF%BF%BD", "\uFFFD"], // a lone surrogate as the replacement character
    ["", "/icon/"],
  ];
  for (const [key, path, decoded = key] of rows) {
    assert.equal(iconPath(key), path, key);
    // What the browser sends, percent-decoded as the kit does, is the whole key.
    const url = new URL(path, "http://localhost:5617/");
    assert.ok(url.pathname.startsWith("/icon/") && url.search === "" && url.hash === "", key);
    assert.equal(decodeURIComponent(url.pathname.slice("/icon/".length)), decoded, key);
  }
  // Keys the browser's URL parser would still fold into another path get no request.
  for (const key of [".", ".."]) assert.equal(iconPath(key), null, key);
});

// A core that answers from scripts and counts its calls; a clock whose timers
// run only when told.
function fakeCore(replies) {
  const calls = [];
  return {
    calls,
    send: (text) => (calls.push(["send", text]), replies.send?.(text) ?? '{"ok":[]}'),
    respond: (id, text) => (calls.push(["respond", id, text]), replies.respond?.(id, text) ?? '{"ok":[]}'),
    view: () => (calls.push(["view"]), replies.view()),
  };
}
function manualClock() {
  const due = [];
  return {
    now: () => 1000,
    setTimeout: (f, ms) => due.push({ f, ms }),
    runAll() {
      while (due.length) due.shift().f();
    },
  };
}
const silent = { error: () => {} };

test("renders coalesce, and an unchanged view model is not published again", () => {
  const clock = manualClock();
  let view = '{"ok":{"t":{"title":"A"},"b":1,"a":2}}';
  const core = fakeCore({
    send: () => '{"ok":[{"id":0,"effect":{"Render":null}},{"id":1,"effect":{"Render":null}}]}',
    view: () => view,
  });
  const panel = new PanelCore(core, fakeHost(), { clock, log: silent });
  const published = [];
  panel.subscribe((vm) => published.push(vm));
  panel.dispatch("Refresh");
  clock.runAll();
  assert.equal(core.calls.filter(([c]) => c === "view").length, 1);
  assert.equal(published.length, 1);
  // The same model with its keys in another order: fetched, not published.
  view = '{"ok":{"a":2,"b":1,"t":{"title":"A"}}}';
  panel.dispatch("Refresh");
  clock.runAll();
  assert.equal(core.calls.filter(([c]) => c === "view").length, 2);
  assert.equal(published.length, 1);
});

test("core errors are logged and carried out as nothing; one stray element voids a list", () => {
  const logged = [];
  const clock = manualClock();
  const replies = ['{"err":"x"}', '[{"id":0,"effect":{"Render":null}}, 3]', '{"ok":1,"x":2}'];
  const core = fakeCore({ send: () => replies.shift(), view: () => '{"ok":{"t":{}}}' });
  const panel = new PanelCore(core, fakeHost(), { clock, log: { error: (m) => logged.push(m) } });
  for (let i = 0; i < 3; i++) panel.dispatch("Refresh");
  clock.runAll();
  assert.deepEqual(logged, ["core: x"]);
  assert.equal(core.calls.filter(([c]) => c === "view").length, 0);
});

test("timers fired while paused are answered on resume, then Refresh follows", () => {
  const clock = manualClock();
  const core = fakeCore({
    send: (text) => (text.includes("Start") ? '{"ok":[{"id":7,"effect":{"Timer":{"ms":500}}},{"id":8,"effect":{"Render":null}}]}' : '{"ok":[]}'),
    view: () => '{"ok":{"t":{}}}',
  });
  const panel = new PanelCore(core, fakeHost(), { clock, log: silent });
  panel.start("UTC");
  panel.pause();
  clock.runAll();  // the render runs, the timer fires and waits
  assert.ok(!core.calls.some(([c]) => c === "respond"));
  panel.resume();
  assert.deepEqual(core.calls.slice(-2), [["respond", 7, '{"now_ms":1000}'], ["send", '"Refresh"']]);
});

test("system and clipboard requests are carried out and answered at once", () => {
  const done = [];
  const host = { ...fakeHost(), system: (r) => done.push(r), copy: (t) => done.push(t) };
  const core = fakeCore({
    send: () => '{"ok":[{"id":1,"effect":{"System":{"kind":"restartSync"}}},{"id":2,"effect":{"System":{"kind":"openSettings"}}},' +
      '{"id":3,"effect":{"Clipboard":{"text":"{}"}}},{"id":4,"effect":{"Clipboard":{}}}]}',
    view: () => '{"ok":{"t":{}}}',
  });
  new PanelCore(core, host, { clock: manualClock(), log: silent }).dispatch("CopyJson");
  assert.deepEqual(done, [{ kind: "restartSync" }, { kind: "openSettings", pane: "" }, "{}"]);
  assert.deepEqual(core.calls.filter(([c]) => c === "respond").map(([, id, t]) => [id, t]),
    [[1, '{"ok":true}'], [2, '{"ok":true}'], [3, '{"ok":true,"error":null}'], [4, '{"ok":true,"error":null}']]);
});
