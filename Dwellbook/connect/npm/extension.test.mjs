// The extension archive against the MCP bundle tool: its own unpacking and
// manifest validation, and the unpacked dwb-mcp answering as a host would
// start it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, relative } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const cli = join(here, "node_modules/@anthropic-ai/mcpb/dist/cli/cli.js");
const builder = process.env.DWB_MCPB;
const server = process.env.DWB_MCP;
if (!builder || !server) {
  console.error("set DWB_MCPB (the dwb-mcpb program) and DWB_MCP (the dwb-mcp program)");
  process.exit(2);
}

let work;
before(() => { work = mkdtempSync(join(tmpdir(), "dwb-mcpb-")); });
after(() => rmSync(work, { recursive: true, force: true }));

function run(program, args) {
  const result = spawnSync(program, args, { encoding: "utf8" });
  return { status: result.status, out: result.stdout + result.stderr };
}

function mcpb(...args) {
  return run(process.execPath, [cli, ...args]);
}

// Builds an archive in a folder of its own, unpacks it with the bundle tool
// and returns the unpacked folder.
function buildAndUnpack(name, ...flags) {
  const out = join(work, name);
  const built = run(builder, ["--server", server, "--out", out, "--version", "3.1.0", ...flags]);
  assert.equal(built.status, 0, built.out);
  const archive = built.out.trim().split("\n").filter((line) => line.endsWith(".mcpb")).pop();
  const unpacked = join(out, "unpacked");
  const unpack = mcpb("unpack", archive, unpacked);
  assert.equal(unpack.status, 0, unpack.out);
  return unpacked;
}

// The archive with its icon, built and unpacked once (packing a sanitizer
// build of dwb-mcp takes seconds).
let withIcon;
function unpackedWithIcon() {
  withIcon ??= buildAndUnpack("with-icon");
  return withIcon;
}

function files(folder) {
  const found = [];
  for (const entry of readdirSync(folder, { withFileTypes: true, recursive: true })) {
    if (entry.isFile()) found.push(relative(folder, join(entry.path ?? entry.parentPath, entry.name)));
  }
  return found.sort();
}

test("the archive unpacks to a manifest the bundle tool accepts and an executable server", () => {
  const unpacked = unpackedWithIcon();
  assert.deepEqual(files(unpacked), ["icon.png", "manifest.json", "server/dwb-mcp"]);
  assert.equal(statSync(join(unpacked, "server/dwb-mcp")).mode & 0o777, 0o755);
  const check = mcpb("validate", join(unpacked, "manifest.json"));
  assert.equal(check.status, 0, check.out);
  assert.match(check.out, /Manifest schema validation passes/);
  const manifest = JSON.parse(readFileSync(join(unpacked, "manifest.json"), "utf8"));
  assert.deepEqual(manifest.compatibility, { platforms: ["linux"] });
  assert.equal(manifest.version, "3.1.0");
});

test("without an icon the manifest names none and still validates; naming the missing file would not", () => {
  const unpacked = buildAndUnpack("no-icon", "--no-icon");
  assert.deepEqual(files(unpacked), ["manifest.json", "server/dwb-mcp"]);
  const manifestPath = join(unpacked, "manifest.json");
  const check = mcpb("validate", manifestPath);
  assert.equal(check.status, 0, check.out);

  const manifest = JSON.parse(readFileSync(manifestPath, "utf8"));
  assert.equal(manifest.icon, undefined);
  writeFileSync(manifestPath, JSON.stringify({ ...manifest, icon: "icon.png" }));
  const refused = mcpb("validate", manifestPath);
  assert.notEqual(refused.status, 0, refused.out);
  assert.match(refused.out, /Icon file not found/);
});

test("the unpacked server answers ping and lists the manifest's tools", async () => {
  const unpacked = unpackedWithIcon();
  const manifest = JSON.parse(readFileSync(join(unpacked, "manifest.json"), "utf8"));
  const command = manifest.server.mcp_config.command.replace("${__dirname}", unpacked);
  const env = { HOME: work, DWB_DATA_DIR: join(work, "data"), TZ: "UTC", https_proxy: "http://127.0.0.1:9" };
  for (const name of ["ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"]) {
    if (process.env[name]) env[name] = process.env[name];
  }
  const child = spawn(command, manifest.server.mcp_config.args, { env, stdio: ["pipe", "pipe", "inherit"] });
  const replies = new Map();
  const lines = createInterface({ input: child.stdout });
  const done = new Promise((resolve, reject) => {
    lines.on("line", (line) => {
      const reply = JSON.parse(line);
      replies.set(reply.id, reply);
      if (replies.size === 3) resolve();
    });
    child.on("exit", (code) => reject(new Error(`dwb-mcp ended (${code}) after ${replies.size} replies`)));
  });
  const send = (message) => child.stdin.write(JSON.stringify({ jsonrpc: "2.0", ...message }) + "\n");
  send({ id: 1, method: "initialize", params: { protocolVersion: "2025-06-18", capabilities: {}, clientInfo: { name: "test", version: "1" } } });
  send({ method: "notifications/initialized" });
  send({ id: 2, method: "tools/list" });
  send({ id: 3, method: "ping" });
  try {
    await done;
  } finally {
    child.stdin.end();
  }
  await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on("exit", resolve)));

  assert.deepEqual(replies.get(3), { jsonrpc: "2.0", id: 3, result: {} });
  const served = replies.get(2).result.tools.map((tool) => tool.name);
  assert.deepEqual(manifest.tools.map((tool) => tool.name), served);
  assert.equal(replies.get(1).result.serverInfo.name, "dwellbook");
});
