// The browser build's start: loads the app core, starts the panel's facade
// over the web server's routes, and redraws the screens whenever it
// publishes a view model. Keys, focus and visibility are passed on as the
// desktop panel passes them.
import { loadCore } from "./core.js";
import { browserHost } from "./host.js";
import { PanelCore } from "./panel_core.js";
import { panel, watchAppearance } from "./screens.js";

const root = document.getElementById("app");

function showFailure(text) {
  root.replaceChildren(Object.assign(document.createElement("p"), { className: "failure", textContent: text }));
}

async function boot() {
  const core = new PanelCore(await loadCore(), browserHost);
  window.dwbPanel = core;  // for the browser test and for a look from the console
  const send = (event) => core.dispatch(event);
  let platformSent = false;

  // Redraws the whole panel, keeping the keyboard focus on the control that
  // had it (matched by its data-focus name).
  const draw = () => {
    const focused = document.activeElement?.getAttribute?.("data-focus");
    const vm = core.vm;
    if (vm && !vm.setup && !vm.categories && !platformSent) {
      platformSent = true;  // the dashboard tells the core which look draws it, once it shows
      send({ SetPlatform: "mac" });
    }
    if (!vm || vm.setup || vm.categories) platformSent = false;
    root.replaceChildren(panel(core.vm, send, draw));
    if (core.vm) document.title = core.vm.setup ? core.vm.setup.title : core.vm.t.title;
    if (focused) root.querySelector(`[data-focus="${CSS.escape(focused)}"]`)?.focus();
  };
  core.subscribe(draw);
  watchAppearance(draw);
  draw();

  document.addEventListener("keydown", (e) => {
    const vm = core.vm;
    if (!vm || e.target?.matches?.("input, select, textarea")) return;
    const plain = !e.altKey && !e.ctrlKey && !e.metaKey && !e.shiftKey;
    if (e.key === "Escape" && vm.categories) {
      send("CloseCategories");
    } else if (plain && !vm.setup && !vm.categories && (e.key === "ArrowLeft" || e.key === "ArrowRight")) {
      const back = e.key === "ArrowLeft";
      if (back ? vm.prevDisabled : vm.nextDisabled) return;
      send(back ? "Prev" : "Next");
    } else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === "r" && vm.updated && !vm.refreshing) {
      send("UpdateNow");
    } else {
      return;
    }
    e.preventDefault();
  });
  window.addEventListener("focus", () => core.setFocused(true));
  window.addEventListener("blur", () => core.setFocused(false));
  document.addEventListener("visibilitychange", () => (document.hidden ? core.pause() : core.resume()));

  core.start();
  core.setFocused(document.hasFocus());
}

boot().catch((e) => {
  console.error(`panel: ${e}`);
  showFailure(`Dwellbook could not start: ${e}`);
});
