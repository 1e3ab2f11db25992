// The panel's real protocols over the kit in this process: the bridge passes
// event and output texts to the kit's core functions, the host answers local
// requests through the kit's request interface.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Panel/core/protocols.h"

namespace panel {

// dwb_core_update, dwb_core_resolve and dwb_core_view; their CoreReply texts
// come back unchanged. An events answer goes to the same core without the C
// boundary's copies: the core reads the events straight from the host's text
// and frees it once they are its own records. Needs no dwb_init: the core
// works before it.
class KitBridge final : public CoreBridge {
 public:
  std::optional<std::string> send(std::string_view eventJson) override;
  std::optional<std::string> respond(std::uint32_t id, std::string_view outputJson) override;
  std::optional<std::string> view() override;
  std::optional<std::string> respondEvents(std::uint32_t id, double nowMs, std::string eventsJson) override;
};

// Local requests and setup facts from the kit (dwb_init must have run); the
// system actions, the clipboard and the login item's state are the shell's,
// handed in as functions.
class KitHost final : public PanelHost {
 public:
  struct Shell {
    // The kit's request interface; none: the kit of this process, called
    // directly. The application routes it through its own kit object.
    std::function<HostReply(std::string_view pathAndQuery)> request = {};
    // A system action; none: the action is ignored.
    std::function<void(const SystemRequest&)> system = {};
    // Hands the text to the user; none: the application clipboard.
    std::function<void(const QString&)> copy = {};
    // Whether the application is a login item; none or nullopt: unknown,
    // and the facts carry null.
    std::function<std::optional<bool>()> loginItem = {};
  };

  KitHost() = default;
  explicit KitHost(Shell shell) : shell_(std::move(shell)) {}

  // Any thread: the kit serialises its database work itself.
  HostReply get(std::string_view pathAndQuery) override;
  // The kit's "/api/setup" facts with "login_item" filled in. Any other
  // reply (the kit's 502, a body that is not a JSON object) is handed on
  // unchanged, without "login_item".
  std::optional<std::string> setup() override;
  void system(const SystemRequest& request) override;
  void copy(const QString& text) override;

 private:
  Shell shell_;
};

}  // namespace panel
