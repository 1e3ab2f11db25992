// The shell's services in a browser: everything goes to the local web server
// that served the page, through the routes it offers the browser build (GET
// "/api/..." and "/icon/...", and the two POSTs marked with "x-dwb: 1").

const marked = { "x-dwb": "1" };

async function reply(request) {
  try {
    const response = await request;
    return { status: response.status, body: await response.text() };
  } catch (e) {
    return { status: 0, body: "" };  // the server is gone: the adapter's "HTTP 0"
  }
}

export const browserHost = {
  // A GET of a local request path; {status, body}.
  get(pathAndQuery) {
    return reply(fetch(pathAndQuery, { cache: "no-store" }));
  },

  // The setup facts as JSON text, or null. A browser cannot tell whether the
  // application is a login item, so that fact is unknown (null).
  async setup() {
    const { status, body } = await this.get("/api/setup");
    if (status !== 200) return null;
    let facts;
    try {
      facts = JSON.parse(body);
    } catch {
      return null;
    }
    if (facts === null || typeof facts !== "object" || Array.isArray(facts)) return null;
    facts.login_item = null;
    return JSON.stringify(facts);
  },

  // Saves category overrides (and groups): {"overrides": {...}, "groups"?: {...}}.
  save(body) {
    return reply(fetch("/api/overrides/save", {
      method: "POST",
      headers: { ...marked, "content-type": "application/json" },
      body: JSON.stringify(body),
    }));
  },

  // A system action of the core. Only the sync restart reaches this machine
  // from a page; settings panes, the login item and a relaunch belong to the
  // desktop application.
  system(request) {
    if (request.kind === "restartSync") {
      reply(fetch("/api/system/restart-sync", { method: "POST", headers: marked }));
    }
  },

  // Hands a text (the dashboard's JSON) to the user's clipboard.
  copy(text) {
    navigator.clipboard?.writeText(text).catch((e) => console.error(`clipboard: ${e}`));
  },
};
