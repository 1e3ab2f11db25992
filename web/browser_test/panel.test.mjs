// The browser build in Debian's Chromium against the local web server over a
// demo history: the page shows what the native core shows, its clicks and
// keys send the desktop panel's events, the categories screen saves through
// the server into overrides.json, and nothing is requested outside the
// routes the server offers the browser build.
//
// run.sh passes SERVER_PORT, DATA_DIR (the server's data folder),
// CORE_REPLAY (the native dwb-core-replay), DIST, DEMO_END_MS (when the demo
// home's use ends) and, optionally, SHOTS_DIR.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { chromium } from "playwright-core";

const served = `http://localhost:${process.env.SERVER_PORT}`;
const shots = process.env.SHOTS_DIR || null;
const distFiles = new Set(readdirSync(process.env.DIST));

let profile;
let context;
const requests = [];

// Keeps every call into the page's core and its reply, and every event sent,
// from the moment the page's facade exists (before it starts).
function recordCore() {
  const rec = { calls: [], replies: [], events: [] };
  window.dwbRecord = rec;
  let held;
  Object.defineProperty(window, "dwbPanel", {
    configurable: true,
    get: () => held,
    set(core) {
      held = core;
      const bridge = core.bridge;
      const keep = (call, reply) => {
        rec.calls.push(call);
        rec.replies.push(reply);
        return reply;
      };
      core.bridge = {
        send: (text) => {
          rec.events.push(text);
          return keep(["update", text], bridge.send(text));
        },
        respond: (id, text) => keep(["resolve", id, text], bridge.respond(id, text)),
        view: () => keep(["view"], bridge.view()),
      };
    },
  });
}

before(async () => {
  profile = mkdtempSync(path.join(tmpdir(), "dwb-chromium-"));
  context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    // Chromium keeps crash reports and settings below the home whatever the
    // profile: its home is the profile's, so the run leaves the user's as it was.
    env: { ...process.env, HOME: profile, XDG_CONFIG_HOME: path.join(profile, ".config"),
      XDG_CACHE_HOME: path.join(profile, ".cache") },
    headless: true,
    viewport: { width: 800, height: 1000 },
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-proxy-server"],
  });
  context.on("request", (r) => requests.push({ method: r.method(), url: r.url(), headers: r.headers() }));
  await context.addInitScript(recordCore);
  if (shots) mkdirSync(shots, { recursive: true });
});

after(async () => {
  await context?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// Waits until the page's facade is quiet (every data request answered, no
// render queued) and the view model satisfies `ready`.
async function settle(page, ready = "vm && vm.dash") {
  await page.waitForFunction(`(() => { const vm = window.dwbPanel?.vm; return ${ready}; })()`, null, { timeout: 30000 });
  await page.evaluate(() => window.dwbPanel.settled(10000));
}

// The instant the demo home's use ends (run.sh passes it). Pages read their
// clock from it, not from Chromium's (which a sweep of the suite under
// another clock leaves on the machine's time).
const demoEnd = Number(process.env.DEMO_END_MS ?? Date.now());

// A page whose clock stays at the demo's end: its day and week are the
// home's last, whenever the test runs and however long it takes.
async function pageAtDemoEnd() {
  const page = await context.newPage();
  await page.clock.setFixedTime(demoEnd);
  return page;
}

// A page whose clock runs on from the demo's end, for screens that wait on
// the core's timers and show no figure of a day.
async function pageFromDemoEnd() {
  const page = await context.newPage();
  await page.clock.setSystemTime(demoEnd);
  return page;
}

async function openPanel() {
  const page = await pageAtDemoEnd();
  const errors = [];
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  page.on("pageerror", (e) => errors.push(String(e)));
  const response = await page.goto(`${served}/`);
  assert.equal(response.status(), 200);
  await settle(page);
  return { page, errors };
}

const shot = async (page, name) => shots && page.screenshot({ path: path.join(shots, name), fullPage: true });
const texts = (page, selector) => page.locator(selector).allInnerTexts();

test("the dashboard shows the native core's hero and list", async () => {
  const { page, errors } = await openPanel();
  const rec = await page.evaluate(() => window.dwbRecord);
  // The same calls through the native core give the same replies, byte for byte.
  const input = rec.calls.map((c) => JSON.stringify(c)).join("\n") + "\n";
  const native = execFileSync(process.env.CORE_REPLAY, { input, maxBuffer: 64 << 20 }).toString().split("\n");
  rec.replies.forEach((reply, i) => assert.equal(reply, native[i], `call ${i}: ${JSON.stringify(rec.calls[i]).slice(0, 120)}`));

  const lastView = [...rec.calls.keys()].filter((i) => rec.calls[i][0] === "view").pop();
  const dash = JSON.parse(native[lastView]).ok.dash;
  assert.ok(dash.list.rows.length > 0, "the demo history has uses this week");
  assert.equal(await page.locator("[data-test=hero-value]").innerText(), dash.hero.value);
  assert.equal(await page.locator("[data-test=hero-label]").innerText(), dash.hero.label);
  assert.equal(await page.locator("[data-test=hero-delta]").innerText(), dash.hero.delta);
  assert.deepEqual(await texts(page, "[data-test=list] .name"), dash.list.rows.map((r) => r.name));
  assert.deepEqual(await texts(page, "[data-test=list] .dur"), dash.list.rows.map((r) => r.dur));
  assert.deepEqual(errors, []);

  await shot(page, "dashboard.png");
  await page.emulateMedia({ colorScheme: "dark" });
  assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--card-background").trim()), "#1C1C1E");
  await shot(page, "dashboard-dark.png");
  await page.close();
});

test("a click on a bar and the arrow keys send the panel's events", async () => {
  const { page } = await openPanel();
  const sent = async () => page.evaluate(() => window.dwbRecord.events.map((e) => JSON.parse(e)));
  // The dashboard tells the core which look draws it, as the desktop one does.
  assert.deepEqual((await sent()).filter((e) => e.SetPlatform), [{ SetPlatform: "mac" }]);

  await page.locator(".chart .bar").nth(1).click();
  assert.deepEqual((await sent()).pop(), { BarClicked: 1 });
  await settle(page, "vm && vm.dash && vm.mode === 'day'");  // a week's bar opens its day

  await page.locator("body").press("ArrowLeft");
  assert.deepEqual((await sent()).pop(), "Prev");
  // The day picker anchors the period on the picked day.
  const firstDay = await page.evaluate(() => window.dwbPanel.vm.firstDay);
  await page.locator("[data-focus=day-picker]").fill(firstDay);
  assert.deepEqual((await sent()).pop(), { SetAnchor: firstDay });
  await settle(page, `vm && vm.anchor === ${JSON.stringify(firstDay)}`);
  // The focus stays on the control that had it across redraws.
  await page.locator("[data-focus=mode-week]").focus();
  await page.keyboard.press("Enter");
  await settle(page, "vm && vm.mode === 'week'");
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute("data-focus")), "mode-week");
  await page.close();
});

test("the categories screen saves an override that lands in overrides.json", async () => {
  const { page } = await openPanel();
  await page.locator("[data-focus=open-categories]").click();
  await settle(page, "vm && vm.categories && vm.categories.apps.length > 0");
  const row = await page.evaluate(() => window.dwbPanel.vm.categories.apps[0]);
  const pick = row.category === "games" ? "social" : "games";
  const saved = page.waitForResponse((r) => r.url() === `${served}/api/overrides/save` && r.request().method() === "POST");
  await page.locator("[data-test=category-apps] select").first().selectOption(pick);
  assert.equal((await saved).status(), 200);
  await settle(page, `vm && vm.categories && vm.categories.changed.some((r) => r.key === ${JSON.stringify(row.key)})`);

  const file = path.join(process.env.DATA_DIR, "overrides.json");
  assert.ok(existsSync(file));
  assert.equal(JSON.parse(readFileSync(file, "utf8"))[row.key], pick);
  await shot(page, "categories.png");

  await page.locator("body").press("Escape");
  await settle(page, "vm && !vm.categories");
  await page.close();
});

test("the setup and preparing screens come from the view model", async () => {
  // A machine without Full Disk Access: the setup screen, whose buttons send their actions.
  const setup = await pageFromDemoEnd();
  await setup.route("**/api/setup", (route) => route.fulfill({
    contentType: "application/json",
    body: JSON.stringify({ disk_access: false, mac: { files: 0, newest_ms: null }, phones: [], login_item: null, sync: null }),
  }));
  await setup.goto(`${served}/`);
  await settle(setup, "vm && vm.setup");
  const screen = await setup.evaluate(() => window.dwbPanel.vm.setup);
  assert.equal(await setup.locator(".setup h1").innerText(), screen.title);
  assert.deepEqual(await texts(setup, ".step-title"), screen.steps.map((st) => `${st.title}\n${st.statusLabel}`));
  assert.equal(await setup.title(), screen.title);
  const recheck = screen.steps.flatMap((st) => st.buttons).find((b) => b.action === "recheck");
  await setup.getByRole("button", { name: recheck.label }).click();
  assert.deepEqual(JSON.parse(await setup.evaluate(() => window.dwbRecord.events.at(-1))), { SetupAction: "recheck" });
  assert.ok(await setup.locator("[data-focus=continue]").isDisabled());
  await shot(setup, "setup.png");
  await setup.close();

  // Names and icons still being fetched (the names held back for a few
  // seconds): the preparing screen over the dashboard, until they arrive.
  const page = await pageFromDemoEnd();
  await page.route("**/api/progress", (route) => route.fulfill({ contentType: "application/json", body: '{"done":2,"total":6}' }));
  await page.route("**/api/meta?*", (route) => setTimeout(() => route.continue(), 4000));
  await page.goto(`${served}/`);
  await page.waitForFunction(() => window.dwbPanel?.vm?.preparing?.count, null, { timeout: 20000 });
  const p = await page.evaluate(() => window.dwbPanel.vm.preparing);
  assert.equal(await page.locator(".preparing h2").innerText(), p.title);
  assert.deepEqual(await texts(page, ".preparing .counts span"), [p.count, p.percent]);
  await settle(page, "vm && !vm.preparing");
  assert.equal(await page.locator(".preparing").count(), 0);
  await page.close();
});

test("nothing is requested outside the routes", () => {
  // An icon's key is encoded whole: letters and digits stand, the rest as %XX.
  const reads = /^\/api\/(status|events|meta|hour-totals|overrides|progress|setup)(\?|$)|^\/icon\/([A-Za-z0-9]|%[0-9A-F]{2})+$/;
  assert.ok(requests.length > 0);
  for (const { method, url, headers } of requests) {
    const u = new URL(url);
    assert.equal(u.origin, served, url);
    const target = u.pathname + u.search;
    if (method === "POST") {
      assert.ok(["/api/overrides/save", "/api/system/restart-sync"].includes(target), `POST ${target}`);
      assert.equal(headers["x-dwb"], "1", `POST ${target} without x-dwb`);
    } else {
      assert.equal(method, "GET", `${method} ${target}`);
      assert.ok(target === "/" || distFiles.has(target.slice(1)) || reads.test(target), `GET ${target}`);
    }
  }
  assert.ok(requests.some((r) => r.method === "POST"), "the save went out");
});
