// The browser's PanelCore: the one object through which the page talks to
// the app core, with the desktop panel's rules. The screens hand it events;
// it writes them as JSON for the core, carries out the effects the core
// answers with (render, data, timer, system, clipboard), answers each, and
// when the core asks for a render fetches the view model and publishes it to
// its listeners. Renders coalesce (at most one queued at a time), and a view
// model whose text, keys sorted, equals the last one is not published again.
import { run } from "./data_adapter.js";

const MAX_ID = 4294967295;
const isObject = (v) => v !== null && typeof v === "object" && !Array.isArray(v);

// JSON text with the keys of every object sorted, for comparing view models
// whatever the core's key order.
export function sortedJson(value) {
  if (Array.isArray(value)) return `[${value.map(sortedJson).join(",")}]`;
  if (isObject(value)) {
    return `{${Object.keys(value).sort().map((k) => `${JSON.stringify(k)}:${sortedJson(value[k])}`).join(",")}}`;
  }
  return JSON.stringify(value);
}

// A view model the screens can draw: an object with its labels and the
// fields that choose the screen of the right kinds. Anything else is refused
// and the old model stays on screen.
function checkViewModel(vm) {
  if (!isObject(vm)) return "not an object";
  if (!isObject(vm.t)) return "missing labels (t)";
  for (const key of ["dash", "setup", "categories", "preparing"]) {
    if (vm[key] !== undefined && vm[key] !== null && !isObject(vm[key])) return `${key} is not an object`;
  }
  return null;
}

export class PanelCore {
  // `bridge`: send(text), respond(id, text), view() returning reply texts
  // (WasmCore). `host`: the data adapter's host plus system(request) and
  // copy(text) (browserHost). `clock`: now() in ms and the timer calls.
  constructor(bridge, host, { clock = { now: () => Date.now(), setTimeout: (f, ms) => setTimeout(f, ms) }, log = console } = {}) {
    this.bridge = bridge;
    this.host = host;
    this.clock = clock;
    this.log = log;
    this.vm = null;
    this.started = false;
    this.wantFocused = false;
    this.sentFocused = false;
    this.released = false;
    this.paused = false;
    this.waitingTimers = [];
    this.loading = 0;
    this.settledWaiters = [];
    this.renderPending = false;
    this.lastViewData = null;
    this.listeners = new Set();
  }

  // Calls `listener(vm)` after every change of the view model; returns the
  // call that removes it.
  subscribe(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // {"Start": {"tz", "locale": "en", "now_ms"}} on the first call only.
  start(tz = Intl.DateTimeFormat().resolvedOptions().timeZone) {
    if (this.started) return;
    this.started = true;
    this.#send({ Start: { tz, locale: "en", now_ms: this.clock.now() } });
  }

  // One event from a screen: a text ("Prev") or {name: payload}. No guard.
  dispatch(event) {
    this.#send(event);
  }

  setFocused(focused) {
    this.wantFocused = focused;
    this.syncFocus();
  }

  syncFocus() {
    if (this.vm === null || this.wantFocused === this.sentFocused) return;
    this.sentFocused = this.wantFocused;
    this.#send({ SetFocused: this.sentFocused });
  }

  historyChanged() {
    if (this.vm !== null) this.#send("HistoryChanged");
  }

  refresh() {
    if (!this.paused && this.vm !== null) this.#send("Refresh");
  }

  recheck() {
    if (this.vm !== null) this.#send({ SetupAction: "recheck" });
  }

  // Holds timer answers back and stops refresh().
  pause() {
    this.paused = true;
  }

  release() {
    this.paused = true;
    if (this.vm === null) return;
    this.released = true;
    this.#send("Release");
    this.#publish(null);
    this.lastViewData = null;
  }

  resume() {
    if (!this.paused) return;
    this.paused = false;
    const waiting = this.waitingTimers;
    this.waitingTimers = [];
    for (const id of waiting) this.#respond(id, { now_ms: this.clock.now() });
    if (this.vm !== null || this.released) this.#send("Refresh");
    this.released = false;
  }

  // Resolves once every data request is answered and no render is queued,
  // or about when `limitMs` has passed.
  settled(limitMs) {
    return new Promise((resolve) => {
      if (limitMs <= 0) return resolve();
      const deadline = performance.now() + limitMs;
      const check = () => {
        if (performance.now() >= deadline || this.#quiet()) return resolve();
        this.settledWaiters.push(check);
      };
      this.clock.setTimeout(() => this.#wakeAll(), limitMs);
      this.clock.setTimeout(check, 0);  // one turn first: queued renders and answers run
    });
  }

  // ---- the core's protocol

  #send(event) {
    let text;
    try {
      text = JSON.stringify(event);
    } catch {
      return;
    }
    if (text === undefined) return;
    this.#perform(this.#decodeReply(this.bridge.send(text)));
  }

  #respond(id, output) {
    this.#perform(this.#decodeReply(this.bridge.respond(id, JSON.stringify(output))));
  }

  #decodeReply(text) {
    if (text == null) return null;
    let value;
    try {
      value = JSON.parse(text);
    } catch {
      return null;
    }
    if (Array.isArray(value)) return value;
    if (!isObject(value)) return null;
    const keys = Object.keys(value);
    if (keys.length === 1) {
      const [key] = keys;
      if ((key === "err" || key === "error") && typeof value[key] === "string") {
        this.log.error(`core: ${value[key]}`);
        return null;
      }
      if (key === "ok") return value.ok;
    }
    return value;
  }

  #perform(effects) {
    if (!Array.isArray(effects) || !effects.every(isObject)) return;
    for (const item of effects) {
      const { id, effect } = item;
      if (!Number.isInteger(id) || id < 0 || id > MAX_ID || !isObject(effect)) continue;
      this.#performItem(id, effect);
    }
  }

  #performItem(id, effect) {
    if ("Render" in effect) {
      this.#scheduleRender();
    } else if (isObject(effect.Data)) {
      this.#startData(id, JSON.stringify(effect.Data));
    } else if (isObject(effect.Timer)) {
      const ms = typeof effect.Timer.ms === "number" ? effect.Timer.ms : 0;
      this.clock.setTimeout(() => this.#timerFired(id), ms);
    } else if (isObject(effect.System)) {
      const { kind, pane, on } = effect.System;
      if (kind === "openSettings") this.host.system({ kind, pane: typeof pane === "string" ? pane : "" });
      else if (kind === "loginItem") this.host.system({ kind, on: typeof on === "boolean" ? on : true });
      else if (kind === "relaunch" || kind === "restartSync") this.host.system({ kind });
      this.#respond(id, { ok: true });
    } else if (isObject(effect.Clipboard)) {
      if (typeof effect.Clipboard.text === "string") this.host.copy(effect.Clipboard.text);
      this.#respond(id, { ok: true, error: null });
    }
  }

  #scheduleRender() {
    if (this.renderPending) return;
    this.renderPending = true;
    this.clock.setTimeout(() => {
      this.renderPending = false;
      this.#render();
      this.#wakeSettled();
    }, 0);
  }

  async #startData(id, request) {
    this.loading += 1;
    let result;
    try {
      result = await run(request, this.host);
    } catch (e) {
      result = { kind: "error", message: String(e) };
    }
    this.#respond(id, { now_ms: this.clock.now(), result });
    this.loading -= 1;
    this.#wakeSettled();
  }

  #timerFired(id) {
    if (this.paused) this.waitingTimers.push(id);
    else this.#respond(id, { now_ms: this.clock.now() });
  }

  #render() {
    if (this.released) return;
    const result = this.#decodeReply(this.bridge.view());
    if (result === null || typeof result !== "object") return;
    const bytes = sortedJson(result);
    if (this.lastViewData === bytes && this.vm !== null) return;
    const fault = checkViewModel(result);
    if (fault) {
      this.log.error(`view model: ${fault}`);
      return;
    }
    this.#publish(result);
    this.lastViewData = bytes;
    if (this.wantFocused !== this.sentFocused) this.clock.setTimeout(() => this.syncFocus(), 0);
  }

  #publish(vm) {
    this.vm = vm;
    for (const listener of this.listeners) listener(vm);
  }

  #quiet() {
    return this.loading === 0 && !this.renderPending;
  }

  #wakeSettled() {
    if (this.#quiet()) this.#wakeAll();
  }

  #wakeAll() {
    const waiters = this.settledWaiters;
    this.settledWaiters = [];
    for (const waiter of waiters) waiter();
  }
}
