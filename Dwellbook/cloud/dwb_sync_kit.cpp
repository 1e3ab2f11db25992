#include "Dwellbook/cloud/sync_kit.h"

#include "dwbkit/include/dwbkit.h"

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

bool DwbSyncKit::outboxSent(const std::string& acknowledgement) { return dwb_outbox_sent(acknowledgement.c_str()); }

bool DwbSyncKit::outboxReset() { return dwb_outbox_reset(); }

std::optional<std::string> DwbSyncKit::restoreDays(const std::string& request) {
  return take(dwb_restore_days(request.c_str()));
}

}  // namespace dwellbook::cloud
