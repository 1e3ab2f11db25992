#include "Dwellbook/cloud/sync_kit.h"

#include "dwbkit/include/dwbkit.h"
#include "dwbkit/outbox.h"

namespace dwellbook::cloud {
namespace {

// Copies a text the kit returned and hands it straight back.
std::optional<std::string> take(char* text) {
  if (text == nullptr) return std::nullopt;
  std::string out(text);
  dwb_free_string(text);
  return out;
}

}  // namespace

std::optional<std::string> DwbSyncKit::outboxPending(const std::string& request) {
  return take(dwb_outbox_pending(request.c_str()));
}

// The kit's own call rather than its C function, which says only whether it
// worked: the status line and the log say why an upload went unrecorded.
std::expected<void, std::string> DwbSyncKit::outboxSent(const std::string& acknowledgement) {
  auto sent = dwbkit::outbox::parse_sent(acknowledgement);
  if (!sent) return std::unexpected("acknowledgement: " + sent.error());
  return dwbkit::outbox::mark_sent(*sent);
}

bool DwbSyncKit::outboxReset() { return dwb_outbox_reset(); }

std::optional<std::string> DwbSyncKit::restoreDays(const std::string& request) {
  return take(dwb_restore_days(request.c_str()));
}

}  // namespace dwellbook::cloud
