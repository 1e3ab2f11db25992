#include "dwbkit/outbox_reset.h"

namespace dwbkit::outbox {

std::expected<void, std::string> reset(KitRef kit) {
  auto store = kit.get().write_store();
  if (!store) return std::unexpected(std::move(store.error().message));
  if (!*store) return std::unexpected("no store");
  if (auto done = (*store)->forget_sent(); !done) return std::unexpected(std::move(done.error().message));
  if (auto kept = store->commit(); !kept) return std::unexpected(std::move(kept.error().message));
  return {};
}

}  // namespace dwbkit::outbox
