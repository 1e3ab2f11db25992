// The browser build's hot paths in Node, beside the native core as floor:
// instantiating the core module (once per page load) and building the view
// model (every render), for the week, month and all-time dashboards of the
// test session's two weeks of iPhone and Mac use.
//
//   node web/bench/core_bench.mjs DIST DWB_CORE_REPLAY
// (the release build's: build/release/dist and build/release/web/dwb-core-replay)
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

import { drive, NOW, recording } from "../test/session.mjs";

const [dist, replay] = process.argv.slice(2);
const { loadCore } = await import(pathToFileURL(path.join(dist, "core.js")).href);
const wasm = readFileSync(path.join(dist, "dwb_core.wasm"));

const starts = [];
for (let i = 0; i < 5; i++) {
  const t0 = performance.now();
  await loadCore({ wasmBinary: wasm });
  starts.push(performance.now() - t0);
}
console.log(`instantiate: ${Math.min(...starts).toFixed(1)}–${Math.max(...starts).toFixed(1)} ms (${(wasm.length / 1e6).toFixed(2)} MB)`);

for (const mode of ["week", "month", "all"]) {
  const core = recording(await loadCore({ wasmBinary: wasm }));
  drive(core, [{ Start: { tz: "Europe/Berlin", locale: "en", now_ms: NOW } }, "Refresh", { SetDevice: "all" }, { SetMode: mode }]);
  const n = 400;
  for (let i = 0; i < 50; i++) core.view();  // past the engine's warm-up
  let bytes = 0;
  const t0 = performance.now();
  for (let i = 0; i < n; i++) bytes += core.view().length;
  const wasmUs = ((performance.now() - t0) * 1000) / n;
  const input = core.calls.map((c) => JSON.stringify(c)).join("\n") + "\n";
  const native = spawnSync(replay, ["--time-view", String(n)], { input, maxBuffer: 64 << 20 }).stderr.toString().trim();
  console.log(`view ${mode}: wasm ${wasmUs.toFixed(0)} us (${Math.round(bytes / n)} chars); native ${native}`);
}
