// The v1 TypeScript SDK's client against dwb-mcp over stdio.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { checkClient } from "./common.mjs";

await checkClient(new Client({ name: "dwellbook-tests", version: "1.0.0" }), StdioClientTransport);
console.log("sdk v1: ok");
