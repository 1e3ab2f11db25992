/*
 * Implements the kit bridge and host over the kit's C functions. Each core call returns a
 * kit-owned text, which take copies and releases, so callers only ever hold a std::string. The
 * host uses a shell function whenever one is set and otherwise falls back to the kit's own request
 * call or the application clipboard.
 */
#include "Panel/kit/kit_bridge.h"

#include <QClipboard>
#include <QGuiApplication>

#include "dwbkit/include/dwbkit.h"
#include "dwbkit/request.h"
#include "shared/native/core_reply.h"
#include "shared/native/native.h"
#include "util/json.h"

namespace panel {

namespace {

// Copies a text the kit returned and hands it back.
std::optional<std::string> take(char* text) {
  if (text == nullptr) return std::nullopt;
  std::string copy(text);
  // Freed only after the copy, because the kit's buffer must not be read once it is released.
  dwb_free_string(text);
  return copy;
}

}  // namespace

std::optional<std::string> KitBridge::send(std::string_view eventJson) {
  // The temporary string adds the terminating NUL that a string_view lacks, and it lives until the
  // call returns.
  return take(dwb_core_update(std::string(eventJson).c_str()));
}

std::optional<std::string> KitBridge::respond(std::uint32_t id, std::string_view outputJson) {
  return take(dwb_core_resolve(id, std::string(outputJson).c_str()));
}

std::optional<std::string> KitBridge::view() { return take(dwb_core_view()); }

std::optional<std::string> KitBridge::respondEvents(std::uint32_t id, double nowMs, std::string eventsJson) {
  return shared::native::to_c_reply(shared::native::resolve_events(id, nowMs, std::move(eventsJson)));
}

HostReply KitHost::get(std::string_view pathAndQuery) {
  if (shell_.request) return shell_.request(pathAndQuery);
  dwbkit::Reply reply = dwbkit::request(pathAndQuery);
  return HostReply{reply.status, std::move(reply.body)};
}

std::optional<std::string> KitHost::setup() {
  HostReply reply = get("/api/setup");
  if (reply.status != 200) return std::move(reply.body);
  auto facts = util::json::parse(reply.body);
  if (!facts || !facts->is_object()) return std::move(reply.body);
  // An unset loginItem and one that returns nullopt both end up as JSON null.
  const std::optional<bool> on = shell_.loginItem ? shell_.loginItem() : std::nullopt;
  // insert_or_assign replaces any login_item the kit already sent.
  facts->as_object().insert_or_assign("login_item", on ? util::json::Value(*on) : util::json::Value());
  return util::json::write(*facts);
}

void KitHost::system(const SystemRequest& request) {
  if (shell_.system) shell_.system(request);
}

void KitHost::copy(const QString& text) {
  if (shell_.copy) {
    shell_.copy(text);
  } else if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    app->clipboard()->setText(text);
  }
}

}  // namespace panel
