/*
 * Gives CoreBridge its default respondEvents, built on respond().
 */
#include "Panel/core/protocols.h"

#include "Panel/core/data_adapter.h"
#include "util/json.h"

namespace panel {

std::optional<std::string> CoreBridge::respondEvents(std::uint32_t id, double nowMs, std::string eventsJson) {
  util::json::Object answer;
  answer.emplace("now_ms", nowMs);
  // eventsResult reads the host's text into the result tree; nothing after this needs the text
  // itself.
  answer.emplace("result", DataAdapter::eventsResult(eventsJson));
  eventsJson = std::string();
  return respond(id, util::json::write(answer));
}

}  // namespace panel
