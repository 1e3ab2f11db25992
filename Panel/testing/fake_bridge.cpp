/*
 * Stands in for the panel's bridge in tests and builds the JSON replies it returns. Each send and
 * respond call is recorded, and view calls are counted, so tests can check what the core passed.
 * Replies come from callbacks the test sets, or else an empty effect list. The free functions
 * build replies keyed by effect id; their arguments are pasted in unquoted and unescaped, so they
 * must already be JSON.
 */
#include "Panel/testing/fake_bridge.h"

namespace panel::testing {

std::optional<std::string> FakeBridge::send(std::string_view eventJson) {
  sent.emplace_back(eventJson);
  // With no onSend set, the core gets an empty effect list and so has nothing more to run.
  return onSend ? onSend(eventJson) : std::optional<std::string>(R"({"ok":[]})");
}

std::optional<std::string> FakeBridge::respond(std::uint32_t id, std::string_view outputJson) {
  responded.emplace_back(id, std::string(outputJson));
  return onRespond ? onRespond(id, outputJson) : std::optional<std::string>(R"({"ok":[]})");
}

std::optional<std::string> FakeBridge::view() {
  ++views;
  return viewReply;
}

// For example, {render(1)} gives {"ok":[{"id":1,"effect":{"Render":null}}]}, and an empty list
// gives {"ok":[]}.
std::string effects(const std::vector<std::string>& items) {
  std::string out = R"({"ok":[)";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += items[i];
  }
  return out + "]}";
}

std::string render(std::uint32_t id) { return R"({"id":)" + std::to_string(id) + R"(,"effect":{"Render":null}})"; }

std::string data(std::uint32_t id, std::string_view requestJson) {
  return R"({"id":)" + std::to_string(id) + R"(,"effect":{"Data":)" + std::string(requestJson) + "}}";
}

std::string timer(std::uint32_t id, std::string_view msJson) {
  // An empty msJson gives a Timer with no ms field; "250" gives {"ms":250}.
  const std::string body = msJson.empty() ? "{}" : R"({"ms":)" + std::string(msJson) + "}";
  return R"({"id":)" + std::to_string(id) + R"(,"effect":{"Timer":)" + body + "}}";
}

std::string system(std::uint32_t id, std::string_view requestJson) {
  return R"({"id":)" + std::to_string(id) + R"(,"effect":{"System":)" + std::string(requestJson) + "}}";
}

std::string clipboard(std::uint32_t id, std::string_view requestJson) {
  return R"({"id":)" + std::to_string(id) + R"(,"effect":{"Clipboard":)" + std::string(requestJson) + "}}";
}

std::string viewReply(std::string_view viewModelJson) { return R"({"ok":)" + std::string(viewModelJson) + "}"; }

}  // namespace panel::testing
