#include "shared/native/native.h"

#include <fmt/format.h>

#include "shared/native/entry_points.h"
#include "shared/view/write.h"
#include "util/json.h"
#include "util/utf8.h"

namespace shared::native {

namespace {

std::expected<std::string, std::string> requests_text(std::span<const app::EffectRequest> requests) {
  auto text = checked_utf8(app::write_requests(requests));
  if (!text) return std::unexpected("could not serialize effect requests: " + text.error());
  return text;
}

}  // namespace

AppCore& process_core() {
  // Built on first use under the language's one-time initialisation, and
  // deliberately never destroyed: a shell may still call in while the
  // process exits.
  static AppCore* const core = new AppCore();
  return *core;
}

std::expected<std::string, std::string> checked_utf8(std::string text) {
  if (util::is_valid_utf8(text)) return text;
  // The lossy form equals the text up to the first ill-formed sequence.
  const std::string lossy = util::utf8_lossy(text);
  std::size_t at = 0;
  while (at < text.size() && at < lossy.size() && text[at] == lossy[at]) ++at;
  return std::unexpected(fmt::format("invalid utf-8 sequence starting at byte {}", at));
}

std::expected<std::string, std::string> update(AppCore& core, std::string_view event_json) {
  auto event = app::read_event(event_json);
  if (!event) return std::unexpected(std::move(event).error());
  return requests_text(core.handle(std::move(*event)));
}

std::expected<std::string, std::string> resolve(AppCore& core, std::uint32_t id, std::string_view output_json,
                                                std::string* owner) {
  auto requests = core.resolve(id, output_json, owner);
  if (!requests) return std::unexpected(requests.error().message());
  return requests_text(*requests);
}

std::expected<std::string, std::string> resolve_events(AppCore& core, std::uint32_t id, double now_ms,
                                                       std::string events_json) {
  // The answer is written around the events where they lie: the kit leaves
  // room in its text, so the head seldom moves it to a new allocation.
  std::string head = R"({"now_ms":)";
  util::json::write_double(head, now_ms);
  head += R"(,"result":{"kind":"events","events":)";
  std::string answer = std::move(events_json);
  answer.insert(0, head);
  answer += "}}";
  return resolve(core, id, answer, &answer);
}

std::expected<std::string, std::string> view(const AppCore& core) {
  auto text = checked_utf8(view::write_view_model(core.view()));
  if (!text) return std::unexpected("could not serialize view model: " + text.error());
  return text;
}

std::expected<std::string, std::string> update(std::string_view event_json) {
  return update(process_core(), event_json);
}

std::expected<std::string, std::string> resolve(std::uint32_t id, std::string_view output_json) {
  return resolve(process_core(), id, output_json);
}

std::expected<std::string, std::string> resolve_taking(std::uint32_t id, std::string output_json) {
  return resolve(process_core(), id, output_json, &output_json);
}

std::expected<std::string, std::string> resolve_events(std::uint32_t id, double now_ms, std::string events_json) {
  return resolve_events(process_core(), id, now_ms, std::move(events_json));
}

std::expected<std::string, std::string> view() { return view(process_core()); }

}  // namespace shared::native
