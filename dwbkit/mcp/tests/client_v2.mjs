// The v2 TypeScript client against dwb-mcp over stdio, in its default mode
// or, with the argument "auto", probing with "server/discover" first: the
// server's -32601 for that method sends the client back to "initialize".
import { Client } from "@modelcontextprotocol/client";
import { StdioClientTransport } from "@modelcontextprotocol/client/stdio";
import { checkClient } from "./common.mjs";

const mode = process.argv[2] ?? "legacy";
if (mode !== "legacy" && mode !== "auto") {
  console.error("usage: client_v2.mjs [legacy|auto]");
  process.exit(2);
}
const options = mode === "auto" ? { versionNegotiation: { mode: "auto" } } : {};
await checkClient(new Client({ name: "dwellbook-tests", version: "1.0.0" }, options), StdioClientTransport);
console.log(`client v2 (${mode}): ok`);
