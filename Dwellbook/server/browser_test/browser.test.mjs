// Debian's Chromium against the local web server: the served start page and
// its own requests pass the Host and Origin rules; a page of another origin,
// and a name rebound to 127.0.0.1, are refused; a page that opens sockets
// which send nothing locks no one out.
//
// run.sh starts the servers and passes SERVER_PORT (serving dist/) and
// OTHER_PORT (serving other/, a second origin).
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { chromium } from "playwright-core";

const serverPort = process.env.SERVER_PORT;
const otherPort = process.env.OTHER_PORT;
const served = `http://localhost:${serverPort}`;

let profile;
let context;

before(async () => {
  profile = mkdtempSync(path.join(tmpdir(), "dwb-chromium-"));
  context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    // Chromium keeps crash reports and settings below the home whatever the
    // profile: its home is the profile's, so the run leaves the user's as it was.
    env: { ...process.env, HOME: profile, XDG_CONFIG_HOME: path.join(profile, ".config"),
      XDG_CACHE_HOME: path.join(profile, ".cache") },
    headless: true,
    args: [
      "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--no-proxy-server",
      // What a hostile site does to reach 127.0.0.1 under a name of its own.
      "--host-resolver-rules=MAP rebound.test 127.0.0.1",
    ],
  });
  // Pages read their clock from the instant the demo home's use ends (run.sh
  // passes it), not from Chromium's, which a sweep of the suite under another
  // clock leaves on the machine's time: the start page asks for the week
  // before its "now", which must hold the home's use.
  await context.clock.setSystemTime(Number(process.env.DEMO_END_MS ?? Date.now()));
});

after(async () => {
  await context?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

async function results(page, name) {
  await page.waitForFunction(`window.${name} !== undefined`, null, { timeout: 20000 });
  return page.evaluate(`window.${name}`);
}

test("the start page and its same-origin requests are served", async () => {
  const page = await context.newPage();
  const response = await page.goto(`${served}/`);
  assert.equal(response.status(), 200);
  assert.equal(response.headers()["content-type"], "text/html; charset=utf-8");
  assert.equal(response.headers()["cache-control"], "no-store");
  assert.equal(await page.title(), "Dwellbook");

  const r = await results(page, "dwbResults");
  assert.equal(r.error, undefined);
  assert.equal(r.events.status, 200);
  assert.equal(r.events.type, "application/json");
  const events = JSON.parse(r.events.body);
  assert.ok(Array.isArray(events) && events.length > 0, "a week of demo use");
  assert.deepEqual(Object.keys(events[0]).sort(), ["d", "id", "t"]);
  assert.equal(r.status.status, 200);
  assert.ok(JSON.parse(r.status.body).latest_mac, "collected before answering");
  assert.equal(r.save.status, 200);
  assert.deepEqual(JSON.parse(r.save.body).overrides, { "mac:com.example.editor": "social" });
  assert.deepEqual(JSON.parse(r.save.body).groups, { social: "productive" });
  assert.equal(r.unmarked.status, 403);
  assert.equal(r.raw.status, 404);
  assert.deepEqual([r.restart.status, r.restart.body], [200, '{"ok":true}']);

  // A path without a file of its own shows the start page; the style sheet is a file.
  const deep = await page.goto(`${served}/dashboard/week`);
  assert.equal(deep.status(), 200);
  assert.equal(await page.title(), "Dwellbook");
  const css = await page.goto(`${served}/style.css`);
  assert.equal(css.headers()["content-type"], "text/css");
  await page.close();
});

test("a page of another origin is refused", async () => {
  const page = await context.newPage();
  const statuses = [];
  page.on("response", (r) => {
    if (r.url().startsWith(`http://127.0.0.1:${serverPort}/`)) statuses.push(`${r.request().method()} ${r.status()}`);
  });
  const response = await page.goto(`http://127.0.0.1:${otherPort}/?target=${serverPort}`);
  assert.equal(response.status(), 200);
  const r = await results(page, "otherResults");
  assert.equal(r.read, "refused: TypeError");
  assert.equal(r.save, "refused: TypeError");
  assert.equal(r.peek, "status 0"); // opaque to the page...
  assert.equal(r.blind, "status 0");
  // ...and forbidden by the server.
  assert.deepEqual(statuses.sort(), ["GET 403", "POST 403"]);
  // Following a link from there into the panel opens it.
  const [tab] = await Promise.all([
    context.waitForEvent("page"),
    page.evaluate((url) => window.open(url, "_blank"), `${served}/`),
  ]);
  await tab.waitForLoadState();
  assert.equal(await tab.title(), "Dwellbook");
  await tab.close();

  // Nothing was saved from there: the overrides are still this origin's.
  const check = await context.newPage();
  await check.goto(`${served}/style.css`);
  const overrides = await check.evaluate(async () => (await fetch("/api/overrides")).json());
  assert.deepEqual(overrides.overrides, { "mac:com.example.editor": "social" });
  await check.close();
  await page.close();
});

test("a name rebound to 127.0.0.1 is refused", async () => {
  const page = await context.newPage();
  const response = await page.goto(`http://rebound.test:${serverPort}/`);
  assert.equal(response.status(), 403);
  assert.equal(await response.text(), "forbidden");
  await page.close();
});

// Sockets this server holds that are established from the client's side, as
// the kernel lists them (both ends are on this machine).
function clientSocketsTo(port) {
  const hex = Number(port).toString(16).toUpperCase().padStart(4, "0");
  const lines = readFileSync("/proc/net/tcp", "utf8").split("\n").slice(1);
  return lines.filter((l) => {
    const f = l.trim().split(/\s+/);
    return f.length > 3 && f[2].endsWith(`:${hex}`) && f[3] === "01";
  }).length;
}

// One start-page request from outside the browser: its status and how long it took.
function timedGet(port) {
  const start = performance.now();
  return new Promise((resolve) => {
    const req = http.get({ host: "127.0.0.1", port, path: "/", headers: { Host: `localhost:${port}` }, timeout: 10000 }, (res) => {
      res.resume();
      res.on("end", () => resolve({ status: res.statusCode, ms: performance.now() - start }));
    });
    req.on("timeout", () => req.destroy(new Error("timed out")));
    req.on("error", (e) => resolve({ status: String(e.message), ms: performance.now() - start }));
  });
}

test("a page opening sockets that send nothing locks no one out", async () => {
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${otherPort}/?target=none`);
  // 70 preconnects to names of this machine every half second, for 4 s at most:
  // the browser opens a socket for each and sends nothing on it.
  await page.evaluate((port) => {
    let round = 0;
    const add = () => {
      for (let i = 0; i < 70; i++) {
        const link = document.createElement("link");
        link.rel = "preconnect";
        link.href = `http://a${round * 70 + i}.localhost:${port}`;
        document.head.append(link);
      }
      if (++round < 8) setTimeout(add, 500);
    };
    add();
  }, serverPort);
  // The server's places (64) are taken before a real request is made.
  const deadline = performance.now() + 5000;
  let open = 0;
  while ((open = clientSocketsTo(serverPort)) < 64 && performance.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  assert.ok(open >= 64, `Chromium held ${open} sockets to the server`);
  for (let i = 0; i < 5; i++) {
    const r = await timedGet(serverPort);
    assert.equal(r.status, 200);
    assert.ok(r.ms < 1000, `answered after ${Math.round(r.ms)} ms with ${clientSocketsTo(serverPort)} sockets open`);
    await new Promise((res) => setTimeout(res, 400));
  }
  await page.close();
});
