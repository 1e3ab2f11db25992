// The v2 TypeScript client against dwb-mcp over stdio, in its default mode
// or, with the argument "auto", probing with "server/discover" first: the
// server's -32601 for that method sends the client back to "initialize".
import { Client } from "@modelcontextprotocol/client";
import { StdioClientTransport } from "@modelcontextprotocol/client/stdio";
import { checkCalls, checkServerInfo, checkTools, program, serverEnvironment } from "./common.mjs";

const mode = process.argv[2] ?? "legacy";
if (mode !== "legacy" && mode !== "auto") {
  console.error("usage: client_v2.mjs [legacy|auto]");
  process.exit(2);
}
const options = mode === "auto" ? { versionNegotiation: { mode: "auto" } } : {};
const client = new Client({ name: "dwellbook-tests", version: "1.0.0" }, options);
const transport = new StdioClientTransport({ command: program, env: serverEnvironment(), stderr: "inherit" });
await client.connect(transport);
try {
  checkServerInfo({ serverInfo: client.getServerVersion(), instructions: client.getInstructions() });
  checkTools((await client.listTools()).tools);
  await checkCalls((name, args) => client.callTool({ name, arguments: args }));
  await client.ping();
} finally {
  await client.close();
}
console.log(`client v2 (${mode}): ok`);
