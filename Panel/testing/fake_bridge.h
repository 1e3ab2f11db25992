// Test support: a scripted core bridge that records every call, and helpers
// that write the core's replies.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Panel/core/protocols.h"

namespace panel::testing {

class FakeBridge : public CoreBridge {
 public:
  // Replies; each defaults to {"ok":[]} (no effects). A function returning
  // none stands for a bridge that returns nothing.
  std::function<std::optional<std::string>(std::string_view event)> onSend;
  std::function<std::optional<std::string>(std::uint32_t id, std::string_view output)> onRespond;
  // The view reply; {"err":"no view"} until a test sets one.
  std::optional<std::string> viewReply = std::string(R"({"err":"no view"})");

  // Every call, in order.
  std::vector<std::string> sent;
  std::vector<std::pair<std::uint32_t, std::string>> responded;
  int views = 0;

  std::optional<std::string> send(std::string_view eventJson) override;
  std::optional<std::string> respond(std::uint32_t id, std::string_view outputJson) override;
  std::optional<std::string> view() override;
};

// {"ok":[<items>]}: items are effect request texts made by the helpers below.
std::string effects(const std::vector<std::string>& items);
std::string render(std::uint32_t id);
std::string data(std::uint32_t id, std::string_view requestJson);
std::string timer(std::uint32_t id, std::string_view msJson);  // "ms" left out when empty
std::string system(std::uint32_t id, std::string_view requestJson);
std::string clipboard(std::uint32_t id, std::string_view requestJson);
// {"ok": <view model text>}
std::string viewReply(std::string_view viewModelJson);

}  // namespace panel::testing
