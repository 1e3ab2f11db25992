// The whole state of the app core. Only the update function writes it; the
// view builder reads it on every view request. Nothing of it is stored or
// sent anywhere as a whole, and nothing of it survives the process.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/app/query.h"
#include "shared/app/raw_event.h"
#include "shared/app/settings_maps.h"
#include "shared/app/vocab.h"
#include "shared/i18n/locale.h"
#include "shared/setup/facts.h"
#include "shared/stats/lookup.h"
#include "shared/stats/use.h"
#include "shared/summary/hour_totals.h"
#include "shared/time/clock.h"

namespace shared::app {

// The state of the Copy JSON action.
struct CopyState {
  enum class Phase : std::uint8_t { kIdle, kCopying, kCopied, kFailed };
  Phase phase = Phase::kIdle;
  std::uint64_t days = 0;  // days the copied text covers; meaningful in kCopied

  static CopyState idle() { return {}; }
  static CopyState copying() { return {Phase::kCopying, 0}; }
  static CopyState copied(std::uint64_t days) { return {Phase::kCopied, days}; }
  static CopyState failed() { return {Phase::kFailed, 0}; }
  friend bool operator==(const CopyState&, const CopyState&) = default;
};

// One device's all-time hour totals and the now_ms their answer carried.
struct HourTotalsEntry {
  double fetched_ms = 0;
  summary::HourTotals totals;
};

// The uses of both devices, as the categories screen holds them.
struct DeviceUses {
  std::vector<stats::Use> ios;
  std::vector<stats::Use> mac;
};

// The raw events of both devices, held while the copy text is built.
struct DeviceRawEvents {
  std::vector<RawEvent> ios;
  std::vector<RawEvent> mac;
};

// The first progress sample of a resolve run.
struct ProgressSample {
  double time_ms = 0;
  std::uint64_t done = 0;
  friend bool operator==(const ProgressSample&, const ProgressSample&) = default;
};

struct Model {
  // ---- Period and navigation ----
  // The period and device asked for; every fetch loads this query.
  Query query;  // 1970-01-01, week, ios
  // The query whose data is in `uses` and on screen; the dashboard is built
  // only when present.
  std::optional<Query> shown;
  // The selected bar of a day chart (an hour of the day).
  std::optional<std::uint64_t> selected_hour;
  // Apps toggled in the pickups section, in toggle order.
  std::vector<std::string> pickup_apps;
  // Number of the newest fetch; results carrying another number are stale.
  std::uint32_t generation = 0;
  bool refreshing = false;     // a fetch, or the names it asked for, is outstanding
  double last_fetch_ms = 0;    // now_ms at the start of the newest fetch
  bool updating = false;       // an update-now is under way
  bool started = false;        // Start was handled (the refresh tick runs)
  bool focused = false;        // the shell's window is focused

  // ---- Shell settings ----
  double now_ms = 0;           // the shell's clock as last reported
  time::Clock zone;            // the zone named in Start; UTC for unknown names
  std::string tz;              // the zone name exactly as Start gave it
  i18n::Locale locale;         // Turkish until a shell names a language
  Platform platform = Platform::kMac;

  // ---- Dashboard switches ----
  Group list_mode = Group::kApps;
  bool show_all = false;
  Scope dist_scope = Scope::kPeriod;
  Group dist_mode = Group::kApps;
  bool dist_all = false;
  bool include_system = false;
  bool show_groups = false;

  // ---- Data ----
  // Uses of the last accepted fetch window, sorted by start.
  std::vector<stats::Use> uses;
  // When the shown device is all: the iPhone uses of the window.
  std::vector<stats::Use> ios_uses;
  std::optional<double> latest_ios_ms;  // newest iPhone record
  std::optional<double> latest_mac_ms;  // newest Mac record
  // All-time hour totals per device.
  std::map<Device, HourTotalsEntry> hour_totals;
  // Metadata of every app key seen so far.
  stats::MetaMap meta;
  OverrideMap overrides;              // overrides.json
  GroupMap groups;                    // groups.json
  bool categories_editable = false;   // the settings files may be written
  std::optional<std::string> load_error;
  // The shell's collect tick fails (status "tick_error"): the history shown
  // is readable but no longer grows.
  std::optional<std::string> save_error;

  // ---- Categories screen ----
  bool categories_open = false;
  // The screen's device filter; none stands for all (all is never stored:
  // use set_categories_device).
  std::optional<Device> categories_device;
  std::optional<DeviceUses> categories_data;  // none while loading or closed

  // ---- Setup ----
  std::optional<setup::ShellFacts> facts;
  bool facts_loaded = false;      // a setup answer arrived at least once
  bool setup_shown = false;
  bool skip_iphone = false;
  bool recheck_pending = false;   // a 2,000 ms recheck timer is outstanding
  std::optional<double> sync_restarted_ms;

  // ---- Copy JSON ----
  CopyState copy_state;
  std::optional<DeviceRawEvents> copy_events;
  std::uint64_t copy_days = 0;
  std::optional<std::string> copy_error;

  // ---- Preparing screen ----
  bool prepared = false;          // once true, stays true
  bool progress_polling = false;  // a progress timer or request is outstanding
  double preparing_since_ms = 0;  // 0: polling never started
  std::optional<ProgressSample> progress_first;
  std::uint64_t progress_done = 0;
  std::uint64_t progress_total = 0;

  // Sets `zone` to the named zone (UTC when the database has no such name)
  // and `tz` to the name exactly as given.
  void set_zone(std::string_view name);

  // Stores the categories screen's filter: all becomes none.
  void set_categories_device(Device device);
  // The categories screen's filter: all when none is stored.
  Device categories_filter() const { return categories_device.value_or(Device::kAll); }

  // The lookup of categories and system apps over `meta` and `overrides`.
  stats::Lookup lookup() const { return stats::Lookup(meta, overrides); }

  // Release: empties the loaded data (uses, iPhone uses, hour totals,
  // categories data, copy events), clears shown, refreshing, updating and
  // categories_open, and makes outstanding fetches stale. Metadata,
  // settings maps, facts, switches and the language stay.
  void release();
};

}  // namespace shared::app
