// Forgetting what the cloud already holds.
#pragma once

#include <expected>
#include <string>

#include "dwbkit/kit_ref.h"

namespace dwbkit::outbox {

// Deletes every row of `cloud_sent` under the history's write lock
// (KitState::write_store), so every cloud record counts as not yet uploaded.
// Fails with "no store" when no history database is open, else with the
// database's message, "database is locked" while another program holds the
// lock (the rows stay).
std::expected<void, std::string> reset(KitRef kit = {});

}  // namespace dwbkit::outbox
