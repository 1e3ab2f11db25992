// The outbox: the cloud records that are due for upload, built afresh from
// the history store and the settings files on every call, one page at a
// time, and the acknowledgements of the records the cloud saved (`cloud_sent`).
// A record is due when its name was never acknowledged or its hash changed.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dwbkit/kit_ref.h"
#include "util/json.h"

namespace dwbkit::outbox {

// One page request.
struct Params {
  std::string mac_id;       // this Mac's cloud device id, written for "local"
  std::uint64_t limit = 200;  // most records per page
  bool force_self = false;  // this Mac's Device record due even when unchanged
  // The records the cloud holds whole, when the caller knows them: a record
  // acknowledged before but missing here (truncated or deleted in the cloud
  // since) is due again, whatever its hash.
  std::optional<std::set<std::string>> held = std::nullopt;
};

// One acknowledged record.
struct Sent {
  std::string name;
  std::int64_t hash = 0;
  friend bool operator==(const Sent&, const Sent&) = default;
};

// Reads {"mac_id": text, "limit"?: unsigned, "force_self"?: bool,
// "held"?: [text, ...]} (other keys ignored); on failure the reader's message ("missing field `mac_id`",
// "expected value at line 1 column 1").
std::expected<Params, std::string> parse_params(std::string_view text);
// Reads [{"name": text, "hash": signed 64-bit}, ...]; on failure the reader's
// message.
std::expected<std::vector<Sent>, std::string> parse_sent(std::string_view text);

// The next page: {"more": bool, "records": [...]} with the due Overrides,
// Device, Day and App records, at most `limit`. Errors are pages too:
// {"error":"no store","more":false,"records":[]} without a history store,
// the database's message in "error" when `cloud_sent` cannot be read.
util::json::Value pending(const Params& params, KitRef kit = {});

// Stores every (name, hash) pair in `cloud_sent` in one transaction,
// replacing older hashes. Fails with "no store" without a history store, else
// with the database's message ("database is locked" while another program
// holds the history's write lock, see KitState::write_store); then nothing is
// stored.
std::expected<void, std::string> mark_sent(std::span<const Sent> sent, KitRef kit = {});

}  // namespace dwbkit::outbox
