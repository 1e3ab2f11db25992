// A stand-in for the browser build: the requests the real one makes, all to
// its own origin, with their outcomes left on window.dwbResults.
async function answer(response) {
  return { status: response.status, type: response.headers.get("content-type"), body: await response.text() };
}

async function run() {
  const end = new Date();
  const start = new Date(end.getTime() - 7 * 86400000);
  const results = {};
  // The status comes first: it collects the streams the events are read from.
  results.status = await answer(await fetch("/api/status"));
  results.events = await answer(
    await fetch(`/api/events?device=all&start=${start.toISOString()}&end=${end.toISOString()}`));
  results.save = await answer(await fetch("/api/overrides/save", {
    method: "POST",
    headers: { "x-dwb": "1", "content-type": "application/json" },
    body: JSON.stringify({ overrides: { "mac:com.example.editor": "social" }, groups: { social: "productive" } }),
  }));
  // Without the marker header even this origin changes nothing.
  results.unmarked = await answer(await fetch("/api/overrides/save", {
    method: "POST",
    body: JSON.stringify({ overrides: { "mac:com.example.editor": "games" } }),
  }));
  results.raw = await answer(await fetch("/api/raw?device=all"));
  results.restart = await answer(await fetch("/api/system/restart-sync", { method: "POST", headers: { "x-dwb": "1" } }));
  window.dwbResults = results;
  document.getElementById("state").textContent = "done";
}

run().catch((e) => {
  window.dwbResults = { error: String(e) };
  document.getElementById("state").textContent = "failed";
});
