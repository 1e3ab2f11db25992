// The v1 TypeScript SDK's client against dwb-mcp over stdio.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { checkCalls, checkServerInfo, checkTools, program, serverEnvironment } from "./common.mjs";

const client = new Client({ name: "dwellbook-tests", version: "1.0.0" });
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
console.log("sdk v1: ok");
