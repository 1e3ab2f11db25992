// The app core's three entry points for a shell: hand it an event, hand it
// the answer to one of its effect requests, ask for the view model. Every
// text in and out is UTF-8; failures come back as texts, never as a crash.
// They drive the one core of the process, created by the first call of any
// of them (safe when several threads call at once) and kept until the
// process ends. Callable from any thread; the core's locks keep its model
// whole.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace shared::native {

// Handles one event (JSON text, e.g. "Refresh" or {"SetMode":"week"}) and
// everything that follows from it; returns the JSON array of the effect
// requests made, "[]" when none. Error: "could not deserialize event: …" (the
// model is untouched) or "could not serialize effect requests: …".
std::expected<std::string, std::string> update(std::string_view event_json);

// Hands the answer (JSON text) to effect request `id`; returns the further
// requests as in update. Errors: "could not process response: Request with
// id {id} not found." when `id` is not pending (nothing changes); "could not
// deserialize provided effect output: …" when the answer does not read (the
// request is used up all the same); "could not serialize effect requests: …".
std::expected<std::string, std::string> resolve(std::uint32_t id, std::string_view output_json);
// The same with an answer the core may keep instead of copying it (an
// all-time events answer is tens of megabytes).
std::expected<std::string, std::string> resolve_taking(std::uint32_t id, std::string output_json);

// Hands request `id` the answer {"now_ms": now_ms, "result": {"kind":
// "events", "events": <events_json>}}, the events given as the text of
// their JSON array (the kit's "/api/events" body), which the core reads
// straight into its records without a copy of it and frees once it has
// read it. Returns and fails as resolve does; a text that is no JSON array
// of raw events is the answer's fault.
std::expected<std::string, std::string> resolve_events(std::uint32_t id, double now_ms, std::string events_json);

// The view model of the current model as JSON text; before any event, that
// of the default model. Error: "could not serialize view model: …".
std::expected<std::string, std::string> view();

}  // namespace shared::native
