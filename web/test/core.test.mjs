// The app core compiled to WebAssembly, under Node's test runner: the first
// calls of a shell, time zones from the embedded database, error texts, and
// a whole session whose every reply equals the native core's byte for byte.
//
// DWB_DIST names the built dist/ folder; DWB_CORE_REPLAY the native
// dwb-core-replay program.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";

import { drive, NOW, recording } from "./session.mjs";

const dist = process.env.DWB_DIST;
assert.ok(dist, "DWB_DIST must name the built dist/ folder");
const { loadCore } = await import(pathToFileURL(path.join(dist, "core.js")).href);
const wasm = readFileSync(path.join(dist, "dwb_core.wasm"));

// A fresh core: its own memory, so its own model.
const freshCore = () => loadCore({ wasmBinary: wasm });
const ok = (reply) => {
  const parsed = JSON.parse(reply);
  assert.ok("ok" in parsed, reply);
  return parsed.ok;
};

test("the first calls of a shell", async () => {
  const core = await freshCore();
  assert.equal(
    core.send('"Refresh"'),
    '{"ok":[{"id":0,"effect":{"Data":{"kind":"events","device":"ios","start":"1969-12-21T00:00:00.000Z",' +
      '"end":"1970-01-05T00:00:00.000Z"}}},{"id":1,"effect":{"Data":{"kind":"status"}}},' +
      '{"id":2,"effect":{"Data":{"kind":"setup"}}},{"id":3,"effect":{"Timer":{"ms":500.0}}}]}');
  // Answered once, the request is gone; the inner text names the id.
  assert.equal(core.respond(3, "{}"),
    '{"err":"could not deserialize provided effect output: missing field `now_ms`"}');
  assert.equal(core.respond(3, '{"now_ms":1}'),
    '{"err":"could not process response: Request with id 3 not found."}');
});

test("a view before any event is the default model's, in Turkish", async () => {
  const vm = ok((await freshCore()).view());
  assert.equal(vm.locale, "tr");
  assert.equal(vm.dash, null);
});

test("a bad event is refused with the reader's text and changes nothing", async () => {
  const core = await freshCore();
  const before = core.view();
  assert.equal(core.send('{"SetMode":"year"}'),
    '{"err":"could not deserialize event: unknown variant `year`, expected one of `week`, `day`, `month`, `all`"}');
  assert.match(core.send("{not json"), /^\{"err":"could not deserialize event: /);
  assert.equal(core.view(), before);
});

// The shown day ("today") of a core started at `nowMs` in zone `tz`.
async function todayIn(tz, nowMs) {
  const core = await freshCore();
  ok(core.send(JSON.stringify({ Start: { tz, locale: "en", now_ms: nowMs } })));
  return ok(core.view()).today;
}

// Each zone's midnight, a millisecond before and at it: only the zone's own
// offset puts the day boundary there (without the zone database every zone
// would be UTC and both would show the same day).
test("Istanbul is 180 minutes ahead of UTC and St. John's 210 minutes behind", async () => {
  const cases = [
    ["Europe/Istanbul", Date.UTC(2025, 0, 15, 20, 59, 59, 999), "2025-01-15"],
    ["Europe/Istanbul", Date.UTC(2025, 0, 15, 21), "2025-01-16"],
    ["America/St_Johns", Date.UTC(2025, 0, 16, 3, 29, 59, 999), "2025-01-15"],
    ["America/St_Johns", Date.UTC(2025, 0, 16, 3, 30), "2025-01-16"],
  ];
  for (const [tz, nowMs, day] of cases) {
    assert.equal(await todayIn(tz, nowMs), day, `${tz} at ${new Date(nowMs).toISOString()}`);
  }
});

test("a whole session gives the native core's replies byte for byte", async (t) => {
  const replay = process.env.DWB_CORE_REPLAY;
  if (!replay) return t.skip("DWB_CORE_REPLAY not set");
  const core = recording(await freshCore());
  const last = drive(core, [
    { Start: { tz: "Europe/Berlin", locale: "en", now_ms: NOW } },
    "Refresh",
    { SetDevice: "all" },
    { SetMode: "day" },
    "Prev",
    { BarClicked: 9 },
    { SetListMode: "cats" },
    { SetMode: "month" },
    { SetLocale: "tr" },
    "OpenCategories",
    { SetCategory: { key: "com.apple.MobileSMS", category: "games" } },
    { SetGroup: { category: "games", group: "productive" } },
    "CloseCategories",
    "CopyJson",
    { SetMode: "all" },
  ]);
  core.view();
  const dash = ok(last).dash;
  assert.ok(dash && dash.list.rows.length > 0, "the session ends on a dashboard with rows");

  const input = core.calls.map((call) => JSON.stringify(call)).join("\n") + "\n";
  const native = execFileSync(replay, { input, maxBuffer: 64 << 20 }).toString().split("\n");
  assert.equal(native.length, core.replies.length + 1);
  core.replies.forEach((reply, i) => {
    assert.equal(reply, native[i], `call ${i}: ${JSON.stringify(core.calls[i]).slice(0, 200)}`);
  });
});
