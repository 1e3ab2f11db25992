// What every client script shares: where the server and the test history
// are, the figures worked out from the uses the history was written with,
// and the checks each client runs against the server.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

export const program = process.env.DWB_MCP;
export const fixturePath = process.env.DWB_MCP_FIXTURE;
if (!program || !fixturePath) {
  console.error("set DWB_MCP (the dwb-mcp program) and DWB_MCP_FIXTURE (fixture.json of dwb-mcp-fixture)");
  process.exit(2);
}
export const fixture = JSON.parse(readFileSync(fixturePath, "utf8"));
export const zone = "Europe/Berlin";

// The environment the host gives the server: the SDKs pass on only HOME,
// LOGNAME, PATH, SHELL, TERM and USER, so the zone and the data folder are
// given here, and any app-store lookup would meet a closed port.
export function serverEnvironment() {
  const env = { TZ: zone, DWB_DATA_DIR: fixture.data, https_proxy: "http://127.0.0.1:9", http_proxy: "http://127.0.0.1:9" };
  for (const name of ["ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"]) {
    if (process.env[name]) env[name] = process.env[name];
  }
  return env;
}

// Rounded minutes as the reports write them: "1h 40m", "45m", "2h".
export function minutesText(seconds) {
  const minutes = Math.floor(seconds / 60 + 0.5);
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  if (h === 0) return `${m}m`;
  return m === 0 ? `${h}h` : `${h}h ${m}m`;
}

const localDay = new Intl.DateTimeFormat("en-CA", { timeZone: zone, year: "numeric", month: "2-digit", day: "2-digit" });

// Seconds per app name on the known day, most used first.
export function knownDayFigures() {
  const byName = new Map();
  for (const use of fixture.knownUses) byName.set(use.name, (byName.get(use.name) ?? 0) + use.seconds);
  const ranked = [...byName.entries()].sort((a, b) => b[1] - a[1]);
  const total = ranked.reduce((sum, [, s]) => sum + s, 0);
  return { ranked, total };
}

// Seconds of `bundle` on local day `day` in the real sample: each
// foreground event paired with the app's next background event.
export function sampleSeconds(bundle, day) {
  const events = fixture.sampleEvents.filter((e) => e.bundle === bundle).sort((a, b) => a.t - b.t);
  let seconds = 0;
  let since = null;
  for (const e of events) {
    if (e.fg && since === null) since = e.t;
    if (!e.fg && since !== null) {
      if (localDay.format(new Date(since * 1000)) === day) seconds += e.t - since;
      since = null;
    }
  }
  return seconds;
}

const periodProperties = {
  device: {
    type: "string",
    enum: ["iphone", "mac", "all"],
    description: "Whose screen time: the iPhone, this Mac, or both together. Default: iphone.",
  },
  period: {
    type: "string",
    enum: ["day", "week", "month", "all"],
    description: "A day, a week (Monday to Sunday), a calendar month, or everything recorded. Default: day.",
  },
  date: { type: "string", description: "A day in the period, YYYY-MM-DD. Default: today." },
};

// Connects `client` (v1 or v2, same surface) to the server over stdio and
// runs every check on it.
export async function checkClient(client, StdioClientTransport) {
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
}

export function checkServerInfo({ serverInfo, instructions }) {
  assert.deepEqual(serverInfo, { name: "dwellbook", title: "Dwellbook", version: "0.1.0" });
  assert.match(instructions, /^Screen time from Dwellbook on this Mac: /);
}

export function checkTools(tools) {
  assert.deepEqual(
    tools.map((t) => t.name),
    ["get_screen_time", "get_app_usage"],
  );
  const [screen, app] = tools;
  assert.equal(screen.title, "Screen time for a period");
  assert.equal(app.title, "One app's screen time");
  assert.deepEqual(screen.inputSchema, { type: "object", properties: periodProperties });
  assert.deepEqual(app.inputSchema, {
    type: "object",
    properties: { ...periodProperties, app: { type: "string", description: 'The app\'s name, or part of it (e.g. "Instagram").' } },
    required: ["app"],
  });
  for (const t of tools) assert.deepEqual(t.annotations, { openWorldHint: false, readOnlyHint: true });
}

// `call(name, args)` resolves to the tool's result ({content, isError}).
export async function checkCalls(call) {
  const text = (result) => {
    assert.equal(result.content.length, 1);
    assert.equal(result.content[0].type, "text");
    return result.content[0].text;
  };

  const { ranked, total } = knownDayFigures();
  const day = await call("get_screen_time", { date: fixture.knownDay });
  assert.equal(day.isError, false);
  const report = text(day);
  assert.match(report, /^Screen time · iPhone · /);
  assert.ok(report.includes(`: ${minutesText(total)}\n`), report);
  assert.ok(report.includes(`\nMost used (${ranked.length} apps, top ${ranked.length}):\n`), report);
  ranked.forEach(([name, seconds], i) => {
    const line = report.split("\n").find((l) => l.startsWith(`${i + 1}. ${name} `));
    assert.ok(line?.endsWith(` ${minutesText(seconds)}`), `${name}: ${line}\n${report}`);
  });

  const [topName, topSeconds] = ranked[0];
  const app = await call("get_app_usage", { app: ` ${topName.slice(0, 4).toUpperCase()} `, period: "week", date: fixture.knownDay });
  assert.equal(app.isError, false);
  assert.ok(text(app).includes(`\n${topName}: ${minutesText(topSeconds)} (rank 1 of ${ranked.length})`), text(app));

  if (fixture.sampleEvents) {
    const sampleDay = "2024-04-03";
    const facebook = await call("get_app_usage", { app: "facebook", date: sampleDay });
    assert.equal(facebook.isError, false);
    assert.ok(text(facebook).includes(`\nFacebook: ${minutesText(sampleSeconds("com.facebook.Facebook", sampleDay))} (rank `), text(facebook));
  }

  const unknown = await call("get_screen_tim", {});
  assert.deepEqual([unknown.isError, text(unknown)], [true, "unknown tool"]);

  const badDate = await call("get_screen_time", { date: "2024-13-01" });
  assert.deepEqual([badDate.isError, text(badDate)], [true, "date must be YYYY-MM-DD, got 2024-13-01"]);

  // A day the history cannot hold: a failure with its reason, never another period's figures.
  const future = await call("get_screen_time", { period: "week", date: "2999-01-01" });
  assert.equal(future.isError, true);
  assert.match(text(future), /^2999-01-01 is after today \(\d{4}-\d{2}-\d{2}\): nothing can be recorded for it yet\.$/);
}
