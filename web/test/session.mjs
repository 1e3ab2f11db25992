// A shell's session with the app core, for the tests: a week of iPhone and
// Mac use as the kit would answer it, and a driver that answers every data
// request the core makes from those answers while recording each call and
// reply, so the same calls can be replayed against the native core.

const HOUR = 3_600_000;
const DAY = 24 * HOUR;
// Wednesday 2025-01-15, 12:00 UTC.
export const NOW = Date.UTC(2025, 0, 15, 12);

const APPS = [
  ["com.apple.MobileSMS", "Messages", "Social Networking"],
  ["com.burbn.instagram", "Instagram", "Photo & Video"],
  ["com.apple.mobilesafari", "Safari", "Utilities"],
  ["com.spotify.client", "Spotify", "Music"],
  ["mac:com.apple.Safari", "Safari", "Productivity"],
  ["mac:com.microsoft.VSCode", "Visual Studio Code", "Developer Tools"],
];

// "2025-01-13T08:00:00.000000+00:00", as the kit writes stored times.
const storeTime = (ms) => new Date(ms).toISOString().replace(/\.(\d{3})Z$/, ".$1000+00:00");

// Uses from 2025-01-06 to now: every app a few times a day, at hours that
// differ by app and day, so every chart, list and heat-map row has content.
function allUses() {
  const uses = [];
  const first = Date.UTC(2025, 0, 6);
  for (let day = first; day < NOW; day += DAY) {
    const d = (day - first) / DAY;
    APPS.forEach(([id], i) => {
      for (let k = 0; k < 3; k++) {
        const start = day + ((7 + i * 2 + k * 4 + d) % 22) * HOUR + (i * 7 + k * 11) * 60_000;
        const seconds = 300 + ((i + 1) * (k + 2) * (d + 3) * 37) % 2400;
        if (start + seconds * 1000 <= NOW) uses.push({ id, start, seconds });
      }
    });
  }
  return uses.sort((a, b) => a.start - b.start);
}

const USES = allUses();
const isMac = (id) => id.startsWith("mac:");

// The kit's answers, by request kind; `request` is the core's Data request.
export function answer(request) {
  switch (request.kind) {
    case "events": {
      const from = Date.parse(request.start);
      const to = Date.parse(request.end);
      const device = request.device ?? "ios";
      return {
        kind: "events",
        events: USES.filter((u) => (device === "all" || isMac(u.id) === (device === "mac")) &&
                                   u.start + u.seconds * 1000 > from && u.start < to)
          .map((u) => ({ d: u.seconds, id: u.id, t: storeTime(u.start) })),
      };
    }
    case "status":
      return { kind: "status", latest_ios: storeTime(NOW - 10 * 60_000), latest_mac: storeTime(NOW - 60_000) };
    case "setup":
      return { kind: "setup", facts: null };
    case "overrides":
    case "saveOverrides":
      return { kind: "overrides", editable: true, overrides: request.overrides ?? {}, groups: request.groups ?? {} };
    case "progress":
      return { kind: "progress", done: 6, total: 6 };
    case "meta": {
      const meta = {};
      for (const id of request.ids ?? []) {
        const app = APPS.find(([key]) => key === id);
        if (app) meta[id] = { name: app[1], genre: app[2], system: false, icon: false };
      }
      return { kind: "meta", meta };
    }
    case "hourTotals": {
      const hours = Array.from({ length: 24 }, () => []);
      for (const u of USES) {
        if ((request.device === "all") || isMac(u.id) === (request.device === "mac")) {
          hours[new Date(u.start).getUTCHours()].push([u.id, u.seconds]);
        }
      }
      return { kind: "hourTotals", totals: { hours, days: 10, first_ms: USES[0].start } };
    }
    default:
      return { kind: "error", message: "unknown request" };
  }
}

// Wraps a core (send, respond, view returning reply texts) so that every call
// and its reply is kept: `calls` in dwb-core-replay's line form, `replies`
// beside them.
export function recording(core) {
  const calls = [];
  const replies = [];
  const keep = (call, reply) => {
    calls.push(call);
    replies.push(reply);
    return reply;
  };
  return {
    calls,
    replies,
    send: (text) => keep(["update", text], core.send(text)),
    respond: (id, text) => keep(["resolve", id, text], core.respond(id, text)),
    view: () => keep(["view"], core.view()),
  };
}

// Hands the core `events` one after another and answers everything that
// follows, depth first: data from `answer`, system and clipboard requests
// with their fixed outputs, a render with a view call. Timers are left
// pending, as if they had not fired yet. Returns the last view reply.
export function drive(core, events) {
  let lastView = null;
  const perform = (replyText) => {
    const reply = JSON.parse(replyText);
    if (!Array.isArray(reply.ok)) return;
    for (const { id, effect } of reply.ok) {
      if ("Render" in effect) lastView = core.view();
      else if (effect.Data) perform(core.respond(id, JSON.stringify({ now_ms: NOW, result: answer(effect.Data) })));
      else if (effect.System) perform(core.respond(id, JSON.stringify({ ok: true })));
      else if (effect.Clipboard) perform(core.respond(id, JSON.stringify({ ok: true, error: null })));
    }
  };
  for (const event of events) perform(core.send(JSON.stringify(event)));
  return lastView;
}
