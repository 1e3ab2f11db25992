// The MCP Inspector's command-line mode against dwb-mcp: one Inspector run
// (and one server start) per request, its JSON output read back. The
// Inspector looks a tool up in the server's list before calling it, so an
// unknown tool never reaches the server; that check expects the Inspector's
// own refusal instead.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { checkCalls, checkTools, program, serverEnvironment } from "./common.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const packageDir = join(here, "node_modules", "@modelcontextprotocol", "inspector");
const inspector = join(packageDir, JSON.parse(readFileSync(join(packageDir, "package.json"), "utf8")).bin.inspector);
// The Inspector may keep a catalog below HOME: give it one of its own.
const home = mkdtempSync(join(tmpdir(), "dwb-inspector-"));

function run(args) {
  const env = Object.entries(serverEnvironment()).flatMap(([k, v]) => ["-e", `${k}=${v}`]);
  const r = spawnSync(process.execPath, [inspector, "--cli", ...env, program, ...args], {
    encoding: "utf8",
    env: { ...process.env, HOME: home },
    timeout: 120000,
  });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

// The tool's result; the Inspector exits 5 when the result is an error.
function call(name, args) {
  const toolArgs = Object.entries(args).flatMap(([k, v]) => ["--tool-arg", `${k}=${v}`]);
  const r = run(["--method", "tools/call", "--tool-name", name, ...(toolArgs.length ? toolArgs : [])]);
  if (name !== "get_screen_time" && name !== "get_app_usage") {
    assert.equal(r.status, 5, r.stdout + r.stderr);
    assert.match(r.stdout + r.stderr, /"code":"tool_not_found"/);
    return { isError: true, content: [{ type: "text", text: "unknown tool" }] };
  }
  const result = JSON.parse(r.stdout);
  assert.equal(r.status, result.isError ? 5 : 0, r.stderr);
  return result;
}

try {
  const list = run(["--method", "tools/list"]);
  assert.equal(list.status, 0, list.stderr);
  checkTools(JSON.parse(list.stdout).tools);
  await checkCalls(async (name, args) => call(name, args));
} finally {
  rmSync(home, { recursive: true, force: true });
}
console.log("inspector cli: ok");
