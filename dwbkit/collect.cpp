#include "dwbkit/collect.h"

#include <chrono>

#include "collector/collect.h"
#include "collector/store.h"
#include "dwbkit/kit_state.h"

namespace dwbkit {
namespace {

using collector::store::Kind;
using Clock = std::chrono::steady_clock;

std::string store_error(const collector::store::StoreError& e) { return "store: " + e.message; }

}  // namespace

util::json::Value CollectReport::to_json() const {
  util::json::Object o;
  o["access"] = access == Access::kOk ? "ok" : "denied";
  o["changed"] = changed;
  o["devices"] = devices;
  o["error"] = error ? util::json::Value(*error) : util::json::Value(nullptr);
  if (ms) o["ms"] = *ms;
  if (stored) o["stored"] = util::json::Object{{"changes", stored->changes}, {"intervals", stored->intervals}};
  return o;
}

std::string CollectReport::to_json_text() const { return util::json::write(to_json()); }

namespace {

// Completes the report: what the history holds now, and the tick's time.
// (Filled in place: moving the report through a parameter makes GCC 12 warn
// falsely that its optional error may be used uninitialized, GCC bug 80635.)
void count(CollectReport& report, collector::store::Store& store, Clock::time_point started) {
  auto counts = store.counts();
  report.stored = CollectReport::Stored{counts ? counts->focus : 0, counts ? counts->intervals : 0};
  report.ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
}

// The tick; `kit_of` is called only once discovery has succeeded, so a
// refused or failed discovery is reported even before the kit is set up.
template <class KitOf>
CollectReport tick(const collector::discover::Biome& biome, KitOf kit_of) {
  const auto started = Clock::now();
  CollectReport report;

  auto devices = biome.devices();
  if (!devices) {
    if (devices.error().is_denied()) {
      report.access = CollectReport::Access::kDenied;
    } else {
      report.error = devices.error().to_string();
    }
    return report;
  }
  report.devices = static_cast<std::int64_t>(devices->size());

  KitState& kit = kit_of();
  // The whole tick is one transaction: a reader in another process sees the
  // history before the tick or after it, never new events without their
  // intervals. Each device's insert and rebuild still succeed or fail alone.
  auto write = kit.write_store();
  if (write && !*write) {
    report.error = "store: could not open history.sqlite";
    return report;
  }
  if (!write) {
    // Another program holds the history's write lock: nothing is read or
    // stored this time, and the next tick tries again. Counting needs no
    // write lock.
    report.error = store_error(write.error());
    count(report, *kit.store(), started);
    return report;
  }
  collector::store::Store& store = **write;
  // Files stored whole by an earlier tick of this process and unchanged
  // since are not read again: the tick that runs every minute mostly finds
  // nothing new, and reading every file would cost most of its time.
  collector::collect::SeenFiles& seen = kit.seen_files(write->lock());

  bool refused = false;
  bool changed = false;
  for (const auto& device : *devices) {
    auto listed = collector::discover::stream_files(device.dir);
    auto events = listed ? collector::collect::read(seen.to_read(*listed))
                         : std::expected<std::vector<collector::focus::FocusEvent>, collector::CollectError>(
                               std::unexpected(std::move(listed.error())));
    if (!events) {
      if (events.error().is_denied()) {
        refused = true;
        break;
      }
      report.error = events.error().to_string();
      continue;
    }
    // Also with no events: every device found keeps its row and its kind.
    auto earliest = store.insert(device.id, device.is_mac ? Kind::Mac : Kind::Iphone, *events);
    if (!earliest) {
      report.error = store_error(earliest.error());
      continue;
    }
    if (*earliest) {
      if (auto rebuilt = store.restitch(device.id, **earliest); !rebuilt) {
        report.error = store_error(rebuilt.error());
        continue;
      }
      changed = true;
    }
    seen.stored(*listed);
  }
  bool kept = true;
  if (auto committed = write->commit(); !committed) {
    // Nothing of this tick was kept.
    kept = false;
    changed = false;
    report.error = store_error(committed.error());
  }
  if (kept) seen.keep();
  else seen.drop();
  report.changed = changed;

  if (refused) {
    report.access = CollectReport::Access::kDenied;
    report.error = std::nullopt;
    return report;
  }
  count(report, store, started);
  return report;
}

}  // namespace

CollectReport collect() {
  return tick(collector::discover::Biome::home(), []() -> KitState& { return state(); });
}

CollectReport collect(KitState& kit, const collector::discover::Biome& biome) {
  return tick(biome, [&]() -> KitState& { return kit; });
}

}  // namespace dwbkit
