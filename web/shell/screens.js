// The panel's screens in HTML, drawn from the view model alone: the waiting
// spinner, the setup screen, the dashboard, the categories screen and the
// preparing overlay. Every text, number and colour comes from the view
// model; the page only lays them out and turns clicks and keys into the
// desktop panel's events through `send`. The only state kept here is
// presentation: whether the data table is open, and fetched icons.
import { h } from "./dom.js";
import { iconPath } from "./icon_path.js";
import { hexColor, shadeColor } from "./palette.js";

// Presentation state that survives re-renders.
const ui = { showTable: false, dark: matchMedia?.("(prefers-color-scheme: dark)").matches ?? false };

// ---- icons: fetched once each from "/icon/<key>", the letter tile meanwhile
// and when there is none.

const icons = new Map();  // key → object URL, or null while loading or missing
let onIconLoaded = () => {};

function iconUrl(key) {
  const path = iconPath(key);
  if (path === null) return null;
  if (!icons.has(key)) {
    icons.set(key, null);
    fetch(path).then(async (r) => {
      if (r.status !== 200 || !(r.headers.get("content-type") ?? "").startsWith("image/")) return;
      icons.set(key, URL.createObjectURL(await r.blob()));
      onIconLoaded();
    }).catch(() => {});
  }
  return icons.get(key);
}

function icon(vm, size = 28) {
  if (!vm) return null;
  // A category's tile is its colour and letter; only apps have images to fetch.
  const url = vm.image && !vm.badge ? iconUrl(vm.image) : null;
  const style = { width: `${size}px`, height: `${size}px` };
  if (url) return h("img", { class: "icon", src: url, alt: "", style });
  return h("span", {
    class: vm.badge ? "icon badge" : "icon letter",
    style: { ...style, ...(vm.badge ? { background: hexColor(vm.color) } : {}) },
    "aria-hidden": "true",
  }, vm.letter);
}

// ---- shared pieces

function segmented(name, options, current, pick) {
  return h("div", { class: "segmented", role: "radiogroup", "aria-label": name },
    options.map(([value, label]) => h("button", {
      class: value === current ? "seg on" : "seg",
      role: "radio",
      "aria-checked": value === current ? "true" : "false",
      "data-focus": `${name}-${value}`,
      onclick: () => value !== current && pick(value),
    }, label)));
}

const card = (cls, ...children) => h("section", { class: `card ${cls}` }, ...children);
const sectionHeader = (title, ...right) => h("div", { class: "section-header" }, h("h2", {}, title), h("div", { class: "right" }, ...right));
const link = (label, focus, onclick, disabled) =>
  h("button", { class: "link", "data-focus": focus, onclick, disabled: disabled || null }, label);
// The link that switches a section between apps and categories; `event`
// is "SetListMode" or "SetDistMode".
const groupSwitch = (t, mode, event, send) =>
  link(mode === "cats" ? t.showApps : t.showCategories, event, () => send({ [event]: mode === "cats" ? "apps" : "cats" }));
const info = (text) => (text ? h("span", { class: "info", title: text, tabindex: "0", role: "note", "aria-label": text }, "i") : null);

// ---- the dashboard

function header(vm, send) {
  const t = vm.t;
  return h("header", { class: "panel-header" },
    h("div", { class: "title-row" },
      h("h1", {}, t.title),
      h("div", { class: "actions" },
        vm.categoriesEditable ? link(t.changeCategory, "open-categories", () => send("OpenCategories")) : null,
        h("button", {
          class: "plain", "data-focus": "copy", title: t.copyHint, disabled: vm.copy.disabled || null,
          onclick: () => send("CopyJson"),
        }, vm.copy.label))),
    h("div", { class: "controls" },
      segmented("device", [["ios", t.iphone], ["mac", t.mac], ["all", t.allDevices]], vm.device, (v) => send({ SetDevice: v })),
      segmented("mode", [["day", t.day], ["week", t.week], ["month", t.month], ["all", t.all]], vm.mode, (v) => send({ SetMode: v }))),
    h("nav", { class: "period" },
      h("button", { class: "step", "data-focus": "prev", "aria-label": t.prev, title: t.prev, disabled: vm.prevDisabled || null, onclick: () => send("Prev") }, "‹"),
      h("label", { class: "range" },
        h("span", { class: "range-label", id: "range-label" }, vm.rangeLabel),
        h("input", {
          type: "date", class: "day-picker", "data-focus": "day-picker", "aria-labelledby": "range-label",
          value: vm.anchor, min: vm.firstDay ?? null, max: vm.today,
          onclick: (e) => e.target.showPicker?.(),
          onchange: (e) => e.target.value && send({ SetAnchor: e.target.value }),
        })),
      h("button", { class: "step", "data-focus": "next", "aria-label": t.next, title: t.next, disabled: vm.nextDisabled || null, onclick: () => send("Next") }, "›")));
}

function banner(vm, send) {
  if (!vm.banner) return null;
  const b = vm.bannerAction;
  return h("div", { class: "banner", role: "status" }, h("span", {}, vm.banner),
    b ? h("button", { class: b.primary ? "primary" : "plain", "data-focus": "banner-action", onclick: () => send({ SetupAction: b.action }) }, b.label) : null);
}

function hero(vm, d) {
  const x = d.hero;
  const infoText = vm.totalInfo ?? (vm.device !== "mac" ? vm.t.infos?.websites : null);
  return h("div", { class: "hero" },
    h("div", { class: "figures" },
      h("div", { class: "figure" }, h("div", { class: "label" }, h("span", { "data-test": "hero-label" }, x.label), info(infoText)), h("div", { class: "value", "data-test": "hero-value" }, x.value)),
      x.side ? h("div", { class: "figure side" }, h("div", { class: "label" }, x.side.label), h("div", { class: "value" }, x.side.value),
        x.side.delta ? h("div", { class: "delta" }, x.side.delta) : null) : null),
    x.delta ? h("div", { class: "delta", "data-test": "hero-delta" }, x.delta) : null);
}

function tipText(tip) {
  return [tip.title, tip.total, ...tip.rows.map((r) => `${r.name}: ${r.value}`), tip.hint].filter(Boolean).join("\n");
}

function chart(d, send) {
  const c = d.chart;
  const y = (v) => (c.yMax > 0 ? Math.min(100, (v / c.yMax) * 100) : 0);
  return h("div", { class: c.week ? "chart week" : "chart day", role: "group", "aria-label": c.aria },
    h("div", { class: "plot" },
      c.ticks.map((tick) => h("div", { class: "tick", style: { bottom: `${y(tick.v)}%` } }, h("span", {}, tick.label))),
      c.avg ? h("div", { class: "avg", style: { bottom: `${y(c.avg.v)}%` } }, h("span", {}, c.avg.label)) : null,
      h("div", { class: "bars" },
        c.bars.map((bar, i) => h("button", {
          class: bar.dim ? "bar dim" : "bar", "data-focus": `bar-${i}`, "data-bar": i,
          title: tipText(bar.tip), "aria-label": `${bar.tip.title} ${bar.tip.total}`,
          onclick: () => send({ BarClicked: i }),
        }, h("span", { class: "stack" },
          bar.parts.map((p, k) => (p > 0 ? h("span", { class: "part", style: { height: `${y(p)}%`, background: hexColor(c.keys[k]?.color) } }) : null)).reverse()))))),
    c.week
      ? h("div", { class: "axis" }, c.bars.map((bar) => h("span", {}, bar.label ?? "")))
      : h("div", { class: "axis marks" }, c.marks.map((m) => (m.label ? h("span", { style: { left: `${(m.at / 24) * 100}%` } }, m.label) : null))));
}

function legend(d) {
  return h("ul", { class: "legend" }, d.legend.map((item) =>
    h("li", {}, h("span", { class: "swatch", style: { background: hexColor(item.color) } }), h("span", { class: "name" }, item.name), h("span", { class: "value" }, item.value))));
}

function table(d) {
  return h("table", { class: "data-table" },
    h("thead", {}, h("tr", {}, d.table.head.map((cell) => h("th", {}, cell)))),
    h("tbody", {}, d.table.rows.map((row) => h("tr", {}, row.map((cell) => h("td", {}, cell))))));
}

function chartCard(vm, d, send, rerender) {
  const t = vm.t;
  return card("chart-card",
    hero(vm, d),
    chart(d, send),
    legend(d),
    h("div", { class: "card-footer" },
      link(t.showTable, "show-table", () => { ui.showTable = !ui.showTable; rerender(); }),
      vm.updated ? h("span", { class: "updated" }, vm.updated, " ",
        link(vm.refreshing ? t.updating : t.updateNow, "update-now", () => send("UpdateNow"), vm.refreshing)) : null),
    ui.showTable ? table(d) : null);
}

function listCard(vm, d, send) {
  const t = vm.t;
  const l = d.list;
  return card("list-card",
    sectionHeader(t.mostUsed,
      l.filter ? h("span", { class: "filter" }, l.filter, " ", link(t.clearFilter, "clear-hour", () => send("ClearHour"))) : null,
      groupSwitch(t, vm.listMode, "SetListMode", send),
      link(vm.showGroups ? t.showCategories : t.showGroups, "show-groups", () => send({ SetShowGroups: !vm.showGroups }))),
    l.note ? h("p", { class: "note" }, l.note) : null,
    l.rows.length === 0 && l.empty ? h("p", { class: "empty" }, l.empty) : null,
    h("ol", { class: "app-list", "data-test": "list" }, l.rows.map((row) =>
      h("li", { class: "app-row" },
        icon(row.icon),
        h("div", { class: "names" }, h("div", { class: "name" }, row.name), row.sub ? h("div", { class: "sub" }, row.sub) : null,
          h("div", { class: "track" }, h("div", { class: "fill", style: { width: `${Number(row.pct) || 0}%`, background: hexColor(row.color) } }))),
        h("div", { class: "dur" }, row.dur)))),
    l.more ? link(l.more, "show-all", () => send("ToggleShowAll")) : null);
}

function heatRow(row, key) {
  return h("div", { class: "heat-row" },
    h("div", { class: "heat-label" }, row.icon ? icon(row.icon, 18) : null, h("span", {}, row.label)),
    h("div", { class: "cells" }, row.cells.map((cell, i) => h("span", {
      class: "cell", "data-focus": `${key}-${i}`,
      title: [cell.tip.title, cell.tip.line, ...cell.tip.rows.map(([n, v]) => `${n}: ${v}`)].join("\n"),
      style: { background: shadeColor(cell.shade, ui.dark) },
    }))),
    h("div", { class: "heat-sum" }, row.sum, h("span", { class: "peak" }, row.peak)));
}

function distCard(vm, d, send) {
  const t = vm.t;
  const x = d.dist;
  return card("dist-card",
    sectionHeader(t.timeOfDay,
      segmented("dist-scope", [["period", t.selectedPeriod], ["all", t.allData]], vm.distScope, (v) => send({ SetDistScope: v })),
      groupSwitch(t, vm.distMode, "SetDistMode", send)),
    h("p", { class: "note" }, x.note),
    x.empty ? h("p", { class: "empty" }, x.empty) : null,
    h("div", { class: "heat-map" },
      h("div", { class: "heat-head" }, h("span", {}), h("span", {}), h("span", {}, x.peakHeader)),
      x.total ? heatRow(x.total, "heat-total") : null,
      x.rows.map((row, i) => heatRow(row, `heat-${i}`))),
    x.scale ? h("div", { class: "scale" }, h("span", {}, x.scale.less),
      x.scale.swatches.map((s) => h("span", { class: "swatch", style: { background: shadeColor(s, ui.dark) } })),
      h("span", {}, x.scale.more), h("span", { class: "note" }, x.scale.text)) : null,
    h("div", { class: "slices" }, x.slices.map((s) => h("div", { class: "slice" },
      h("div", { class: "slice-title" }, s.title), h("div", { class: "slice-value" }, s.value),
      h("div", { class: "slice-sub" }, s.icon ? icon(s.icon, 16) : null, s.sub),
      h("div", { class: "track" }, h("div", { class: "fill", style: { width: `${Math.min(1, Math.max(0, s.fill)) * 100}%` } }))))),
    x.more ? link(x.more, "dist-all", () => send("ToggleDistAll")) : null);
}

function countBars(bars, yMax, avg, focus) {
  const y = (v) => (yMax > 0 ? Math.min(100, (v / yMax) * 100) : 0);
  return h("div", { class: "mini-chart" },
    avg ? h("div", { class: "avg", style: { bottom: `${y(avg.v)}%` } }, h("span", {}, avg.label)) : null,
    h("div", { class: "mini-bars" }, bars.map((b, i) => h("div", {
      class: ["mini-bar", b.selected ? "selected" : "", b.future ? "future" : ""].join(" ").trim(),
      "data-focus": `${focus}-${i}`, title: b.tip ? `${b.tip.title}\n${b.tip.value}` : null,
    }, h("span", { class: "fill", style: { height: `${y(b.count ?? b.total ?? 0)}%` } }), h("span", { class: "mini-label" }, b.label)))));
}

function pickupsCard(vm, d, send) {
  const p = d.pickups;
  if (!p) return null;
  const t = vm.t;
  const byHour = p.byHour.map((count, i) => ({ label: i % 6 === 0 ? String(i).padStart(2, "0") : "", count, tip: p.hourTips[i] }));
  return card("pickups-card",
    sectionHeader(t.pickups, info(t.infos?.pickups)),
    h("div", { class: "pickup-head" }, h("div", { class: "label" }, p.label), h("div", { class: "value" }, p.value),
      p.totalNote ? h("div", { class: "note" }, p.totalNote) : null),
    vm.mode === "day" || !p.week ? countBars(byHour, p.hourMax, null, "pickup-hour") : countBars(p.week.bars, p.week.yMax, p.week.avg, "pickup-day"),
    h("div", { class: "tiles" }, p.stats.map((s) => h("div", { class: s.mark ? "tile mark" : "tile" },
      h("div", { class: "label" }, s.label), h("div", { class: "value" }, s.value), s.sub ? h("div", { class: "sub" }, s.sub) : null))),
    h("h3", {}, p.firstLabel),
    p.first.length === 0 && p.empty ? h("p", { class: "empty" }, p.empty) : null,
    h("ul", { class: "first-list" }, p.first.map((row) => h("li", {},
      h("button", { class: row.selected ? "first-row selected" : "first-row", "data-focus": `first-${row.id}`, "aria-pressed": row.selected ? "true" : "false",
        onclick: () => send({ TogglePickupApp: row.id }) },
      icon(row.icon, 22), h("span", { class: "name" }, row.name), h("span", { class: "count" }, String(row.count)))))));
}

function weekStrip(d) {
  const w = d.weekStrip;
  if (!w) return null;
  return card("week-strip", countBars(w.bars, w.yMax, w.avg, "strip"));
}

function checkCard(vm, d, send) {
  const t = vm.t;
  return card("check-card",
    h("h2", {}, t.dataCheck),
    h("dl", { class: "check" }, d.check.map((line) => [h("dt", {}, line.k), h("dd", {}, line.v, info(line.info ? t.infos?.[line.info] : null))])),
    h("label", { class: "toggle" }, h("input", {
      type: "checkbox", "data-focus": "include-system", checked: vm.includeSystem || null,
      onchange: (e) => send({ SetIncludeSystem: e.target.checked }),
    }), t.includeSystem));
}

function dashboard(vm, send, rerender) {
  const d = vm.dash;
  return h("main", { class: "dashboard" },
    header(vm, send),
    banner(vm, send),
    d ? [chartCard(vm, d, send, rerender), weekStrip(d), listCard(vm, d, send), distCard(vm, d, send), pickupsCard(vm, d, send), checkCard(vm, d, send)]
      : h("div", { class: "waiting" }, h("div", { class: "spinner", role: "progressbar", "aria-label": vm.t.loading })));
}

// ---- the categories screen

function categoriesScreen(vm, send) {
  const c = vm.categories;
  const t = vm.t;
  const resetButton = (focus, event) => h("button", { class: "link", "data-focus": focus, onclick: () => send(event) }, c.reset);
  const row = (r, section) => h("li", { class: "category-row" },
    icon(r.icon),
    h("div", { class: "names" }, h("div", { class: "name" }, r.name), h("div", { class: "sub" }, r.sub), h("div", { class: "default" }, r.defaultLabel)),
    h("select", {
      "data-focus": `${section}-${r.key}`, "aria-label": r.name,
      onchange: (e) => e.target.value !== r.category && send({ SetCategory: { key: r.key, category: e.target.value } }),
    }, c.options.map((o) => h("option", { value: o.value, selected: o.value === r.category || null }, o.label))),
    r.changed ? resetButton(`${section}-reset-${r.key}`, { SetCategory: { key: r.key, category: null } }) : h("span", {}));
  return h("main", { class: "categories", "aria-label": c.title },
    h("header", { class: "categories-header" },
      h("h1", {}, c.title),
      h("button", { class: "primary", "data-focus": "done", onclick: () => send("CloseCategories") }, c.done)),
    h("p", { class: "intro" }, c.intro),
    segmented("categories-device", [["ios", t.iphone], ["mac", t.mac], ["all", t.allDevices]], c.device, (v) => send({ SetCategoriesDevice: v })),
    c.loading ? h("p", { class: "loading" }, c.loading) : null,
    card("changed", h("h2", {}, c.changedTitle),
      c.changed.length === 0 ? h("p", { class: "empty" }, c.changedEmpty) : h("ul", { class: "category-list" }, c.changed.map((r) => row(r, "changed")))),
    card("apps", h("h2", {}, c.appsTitle), h("ul", { class: "category-list", "data-test": "category-apps" }, c.apps.map((r) => row(r, "app")))),
    card("groups", h("h2", {}, c.groupsTitle), h("ul", { class: "category-list" }, c.groups.map((g) => h("li", { class: "category-row" },
      icon(g.icon),
      h("div", { class: "names" }, h("div", { class: "name" }, g.name)),
      h("select", {
        "data-focus": `group-${g.category}`, "aria-label": g.name,
        onchange: (e) => e.target.value !== g.group && send({ SetGroup: { category: g.category, group: e.target.value } }),
      }, c.groupOptions.map((o) => h("option", { value: o.value, selected: o.value === g.group || null }, o.label))),
      g.changed ? resetButton(`group-reset-${g.category}`, { SetGroup: { category: g.category, group: null } }) : h("span", {}))))));
}

// ---- setup and preparing

const TINTS = { blue: "var(--accent-blue)", green: "var(--green)", orange: "var(--orange)", purple: "var(--purple)", gray: "var(--gray)" };

function setupScreen(s, send) {
  return h("main", { class: "setup" },
    h("h1", {}, s.title),
    h("p", { class: "intro" }, s.intro),
    h("ol", { class: "steps" }, s.steps.map((step) => h("li", { class: `step status-${step.status}` },
      h("span", { class: "step-n", style: { background: TINTS[step.tint] ?? "var(--gray)" } }, String(step.n)),
      h("div", { class: "step-body" },
        h("div", { class: "step-title" }, step.title, h("span", { class: "status" }, step.statusLabel)),
        step.lines.map((line) => h("p", {}, line)),
        h("div", { class: "buttons" }, step.buttons.map((b, i) => h("button", {
          class: b.primary ? "primary" : "plain", "data-focus": `step-${step.n}-${i}`, onclick: () => send({ SetupAction: b.action }),
        }, b.label))))))),
    h("div", { class: "setup-footer" },
      h("button", { class: "primary", "data-focus": "continue", disabled: !s.ready || null, onclick: () => send({ SetupAction: "continue" }) }, s.continueLabel),
      h("span", { class: "checking" }, s.checking)));
}

function preparing(p) {
  return h("div", { class: "preparing", role: "dialog", "aria-label": p.title },
    h("div", { class: "preparing-card" },
      h("h2", {}, p.title),
      h("p", {}, p.note),
      h("div", { class: "progress", role: "progressbar", "aria-valuemin": "0", "aria-valuemax": "1", "aria-valuenow": p.fraction ?? null },
        h("div", { class: p.fraction == null ? "fill indeterminate" : "fill", style: { width: `${(p.fraction ?? 0.3) * 100}%` } })),
      h("div", { class: "counts" }, h("span", {}, p.count ?? ""), h("span", {}, p.percent ?? "")),
      h("p", { class: "remaining" }, p.remaining)));
}

// ---- the root

// The whole panel for `vm` (null: waiting). `rerender` redraws the same view
// model (after a presentation change or a loaded icon).
export function panel(vm, send, rerender) {
  onIconLoaded = rerender;
  if (!vm) return h("div", { class: "waiting" }, h("div", { class: "spinner", role: "progressbar" }));
  let screen;
  if (vm.setup) screen = setupScreen(vm.setup, send);
  else if (vm.categories) screen = categoriesScreen(vm, send);
  else screen = dashboard(vm, send, rerender);
  return h("div", { class: "panel", lang: vm.locale }, screen, vm.preparing ? preparing(vm.preparing) : null);
}

// Follows the system's light or dark appearance (the heat colours are drawn
// here, the rest by style.css).
export function watchAppearance(rerender) {
  matchMedia?.("(prefers-color-scheme: dark)").addEventListener("change", (e) => {
    ui.dark = e.matches;
    rerender();
  });
}
