// Rebuilding a device's stitched intervals from the stored focus events.
//
// A rebuild re-stitches a window [start, end of history) from an empty
// stitching state and keeps the stored intervals before it. That gives the
// same history as a rebuild from the very beginning only when the full
// stitch would be in an empty state at the window's start too, whichever way
// the events were split across collect ticks. So the window is moved back
// (`settle_window_start`) until
//   - no stitched interval runs across its start (an app in use there), and
//   - the Control Center overlay does not appear within one reopen window
//     after it (it could take up an app that closed before the start).
// Neither is the case at the start of a device's history, so this ends.

#include <algorithm>

#include "collector/store.h"
#include "collector/store_sqlite.h"

namespace collector::store {
namespace {

// Both read by device and end time through `interval_end`. Left to itself the
// planner would answer MIN(start_us) by walking the primary key from the
// device's first interval, which reads the whole history on every tick.
constexpr const char* kReachingStart =
    "SELECT MIN(start_us) FROM interval INDEXED BY interval_end WHERE device = ?1 AND end_us >= ?2";
constexpr const char* kOpenCf = "SELECT open_cf FROM device WHERE id = ?1";
constexpr const char* kCrossingStart =
    "SELECT MIN(start_us) FROM interval INDEXED BY interval_end WHERE device = ?1 AND end_us > ?2 AND source = 0 AND "
    "start_us < ?2";
constexpr const char* kOverlayShown =
    "SELECT 1 FROM focus WHERE device = ?1 AND cf >= ?2 AND cf <= ?3 AND bundle = ?4 AND fg = 1 LIMIT 1";
constexpr const char* kFocusFrom = "SELECT cf, bundle, fg FROM focus WHERE device = ?1 AND cf >= ?2 ORDER BY cf, bundle, fg";
constexpr const char* kDeleteStitched = "DELETE FROM interval WHERE device = ?1 AND start_us >= ?2 AND source = 0";
constexpr const char* kWriteStitched =
    "INSERT OR REPLACE INTO interval (device, start_us, end_us, app, source) VALUES (?1, ?2, ?3, ?4, 0)";
constexpr const char* kSetOpen = "UPDATE device SET open_bundle = ?2, open_cf = ?3 WHERE id = ?1";
constexpr const char* kClearStitched =
    "DELETE FROM interval WHERE source = 0; UPDATE device SET open_bundle = NULL, open_cf = NULL;";

// Microseconds since 1970 to cf, one millisecond early so that floating point
// never leaves out an event at exactly `us`.
double cf_with_margin(std::int64_t us) {
  return static_cast<double>(us) / 1'000'000.0 - sql::kCfEpochUnix - 0.001;
}

class Rebuild {
 public:
  Rebuild(Store::Impl& impl, std::string_view device) : impl_(impl), device_(device) {}

  // The earliest start of any interval (stitched or restored) that ends at
  // or after `us`.
  Result<std::optional<std::int64_t>> reaching_start(std::int64_t us) {
    STORE_ASSIGN(auto stmt, impl_.cache.get(kReachingStart));
    STORE_TRY(stmt->bind(1, device_));
    STORE_TRY(stmt->bind(2, us));
    return sql::single_optional_integer(*stmt);
  }

  // When the device's app still open at the last stitch opened.
  Result<std::optional<double>> open_cf() {
    STORE_ASSIGN(auto stmt, impl_.cache.get(kOpenCf));
    STORE_TRY(stmt->bind(1, device_));
    STORE_ASSIGN(bool row, stmt->step());
    if (!row) return std::optional<double>{};  // no device row yet
    return stmt->optional_real(0);
  }

  Result<std::int64_t> settle_window_start(std::int64_t start) {
    for (;;) {
      STORE_ASSIGN(std::optional<std::int64_t> crossing, crossing_start(start));
      if (crossing && *crossing < start) {
        start = *crossing;
        continue;
      }
      STORE_ASSIGN(bool shown, overlay_shown_within_reopen_window(start));
      if (!shown) return start;
      start = sql::wrap_sub(start, stitch::kReopenWindowUs + 1);
    }
  }

  // The device's events at or after `start`, in stitching order.
  Result<std::vector<focus::FocusEvent>> events_from(std::int64_t start) {
    STORE_ASSIGN(auto stmt, impl_.cache.get(kFocusFrom));
    STORE_TRY(stmt->bind(1, device_));
    STORE_TRY(stmt->bind(2, cf_with_margin(start)));
    std::vector<focus::FocusEvent> events;
    for (;;) {
      STORE_ASSIGN(bool row, stmt->step());
      if (!row) return events;
      STORE_ASSIGN(double cf, stmt->real(0));
      STORE_ASSIGN(std::string_view bundle, stmt->text_view(1));
      STORE_ASSIGN(std::int64_t fg, stmt->integer(2));
      // The margin's events lie before the window; the state there is empty.
      if (focus::cf_to_unix_us(cf) < start) continue;
      events.push_back(focus::FocusEvent{std::string(bundle), cf, fg != 0});
    }
  }

  Result<void> replace_from(std::int64_t start, const stitch::Stitched& stitched) {
    {
      STORE_ASSIGN(auto stmt, impl_.cache.get(kDeleteStitched));
      STORE_TRY(stmt->bind(1, device_));
      STORE_TRY(stmt->bind(2, start));
      STORE_TRY(stmt->run());
    }
    {
      STORE_ASSIGN(auto stmt, impl_.cache.get(kWriteStitched));
      STORE_TRY(stmt->bind(1, device_));
      for (const auto& iv : stitched.intervals) {
        STORE_TRY(stmt->bind(2, iv.start_us));
        STORE_TRY(stmt->bind(3, sql::wrap_add(iv.start_us, iv.duration_us)));
        STORE_TRY(stmt->bind(4, std::string_view(iv.app)));
        STORE_TRY(stmt->run());
        stmt->reset();
      }
    }
    STORE_ASSIGN(auto stmt, impl_.cache.get(kSetOpen));
    STORE_TRY(stmt->bind(1, device_));
    if (stitched.open) {
      STORE_TRY(stmt->bind(2, std::string_view(stitched.open->bundle)));
      STORE_TRY(stmt->bind(3, stitched.open->cf));
    } else {
      STORE_TRY(stmt->bind_null(2));
      STORE_TRY(stmt->bind_null(3));
    }
    return stmt->run();
  }

 private:
  // The start of the stitched interval that runs across `us`, if any.
  Result<std::optional<std::int64_t>> crossing_start(std::int64_t us) {
    STORE_ASSIGN(auto stmt, impl_.cache.get(kCrossingStart));
    STORE_TRY(stmt->bind(1, device_));
    STORE_TRY(stmt->bind(2, us));
    return sql::single_optional_integer(*stmt);
  }

  // Whether the overlay appears in [us, us + reopen window] (with a
  // millisecond of margin on both sides).
  Result<bool> overlay_shown_within_reopen_window(std::int64_t us) {
    STORE_ASSIGN(auto stmt, impl_.cache.get(kOverlayShown));
    STORE_TRY(stmt->bind(1, device_));
    STORE_TRY(stmt->bind(2, cf_with_margin(us)));
    STORE_TRY(stmt->bind(3, cf_with_margin(sql::wrap_add(us, stitch::kReopenWindowUs)) + 0.002));
    STORE_TRY(stmt->bind(4, stitch::kControlCenter));
    return stmt->step();
  }

  Store::Impl& impl_;
  std::string_view device_;
};

Result<void> rebuild_from(Store::Impl& impl, std::string_view device, double since) {
  impl.intervals_changed();
  const std::int64_t since_us = focus::cf_to_unix_us(since);
  STORE_ASSIGN(auto tx, sql::Transaction::begin(impl.db));
  Rebuild rebuild(impl, device);

  // An interval that reaches into the last reopen window before `since`
  // may be taken up again by an overlay event from `since` on.
  STORE_ASSIGN(std::optional<std::int64_t> reaching,
               rebuild.reaching_start(sql::wrap_sub(since_us, stitch::kReopenWindowUs)));
  // The app still open is rebuilt from its opening event.
  STORE_ASSIGN(std::optional<double> open_cf, rebuild.open_cf());
  std::int64_t start = since_us;
  if (reaching) start = std::min(start, *reaching);
  if (open_cf) start = std::min(start, focus::cf_to_unix_us(*open_cf));
  STORE_ASSIGN(start, rebuild.settle_window_start(start));

  STORE_ASSIGN(std::vector<focus::FocusEvent> events, rebuild.events_from(start));
  const stitch::Stitched stitched = stitch::stitch(events);
  STORE_TRY(rebuild.replace_from(start, stitched));
  return tx.commit();
}

}  // namespace

Result<void> Store::restitch(std::string_view device, double since) {
  return impl_->noted(rebuild_from(*impl_, device, since));
}

Result<void> Store::restitch_all() {
  impl_->intervals_changed();
  STORE_TRY(sql::exec(impl_->db, kClearStitched));
  std::vector<std::string> ids;
  {
    STORE_ASSIGN(auto stmt, sql::Statement::prepare(impl_->db, "SELECT id FROM device"));
    for (;;) {
      STORE_ASSIGN(bool row, stmt.step());
      if (!row) break;
      STORE_ASSIGN(std::string id, stmt.text(0));
      ids.push_back(std::move(id));
    }
  }
  for (const auto& id : ids) STORE_TRY(restitch(id, 0.0));
  return {};
}

}  // namespace collector::store
