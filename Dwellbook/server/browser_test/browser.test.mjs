// Debian's Chromium against the local web server: the served start page and
// its own requests pass the Host and Origin rules; a page of another origin,
// and a name rebound to 127.0.0.1, are refused.
//
// run.sh starts the servers and passes SERVER_PORT (serving dist/) and
// OTHER_PORT (serving other/, a second origin).
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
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
    headless: true,
    args: [
      "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--no-proxy-server",
      // What a hostile site does to reach 127.0.0.1 under a name of its own.
      "--host-resolver-rules=MAP rebound.test 127.0.0.1",
    ],
  });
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
