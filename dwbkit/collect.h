// The collect tick: read every stream device's files, store the new focus
// events, rebuild the affected intervals, and report what happened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "collector/discover.h"
#include "util/json.h"

namespace dwbkit {

class KitState;

// What one tick did. Five shapes occur (see `collect`); "ms" and "stored"
// are present only in the complete report.
struct CollectReport {
  enum class Access { kOk, kDenied };
  struct Stored {
    std::int64_t changes = 0;    // rows in `focus`
    std::int64_t intervals = 0;  // rows in `interval`
    friend bool operator==(const Stored&, const Stored&) = default;
  };

  Access access = Access::kOk;
  bool changed = false;  // some device had new events and its intervals were rebuilt
  std::int64_t devices = 0;
  std::optional<std::string> error = std::nullopt;  // the tick's last failure
  std::optional<std::int64_t> ms = std::nullopt;    // complete report only
  std::optional<Stored> stored = std::nullopt;      // complete report only

  // {"access","changed","devices","error"[,"ms","stored"]}, keys in
  // ascending byte order, "error" null when there was none.
  util::json::Value to_json() const;
  // The same, written compactly.
  std::string to_json_text() const;
};

// One tick against the kit state's store, with the streams found below $HOME.
// Ends the process when `init` has not run, once discovery has succeeded and
// the tick needs the store.
CollectReport collect();

// One tick of `kit` with the streams below `biome`. The shapes:
// - complete: access ok, changed, devices, error (null or the last failure),
//   ms, stored; "store: database is locked" when another program held the
//   history's write lock for all of KitState::kWriteWait (nothing was stored);
// - discovery refused: access denied, devices 0, error null;
// - discovery failed: access ok, devices 0, error the failure's text;
// - no database: access ok, devices n, "store: could not open history.sqlite";
// - a device refused: access denied, changed as far as the tick got, devices
//   n, error null.
// Everything the tick stores becomes visible to other connections at once,
// when the tick ends.
CollectReport collect(KitState& kit, const collector::discover::Biome& biome);

}  // namespace dwbkit
