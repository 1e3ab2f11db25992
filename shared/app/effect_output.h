// The answers a shell gives to the core's effect requests, and their strict
// readers. Every answer record skips keys it does not know, refuses a listed
// key given twice, and lets nothing but white space follow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/app/effect.h"
#include "shared/app/json_read.h"
#include "shared/app/raw_event.h"
#include "shared/app/settings_maps.h"
#include "shared/setup/facts.h"
#include "shared/stats/lookup.h"
#include "shared/stats/use.h"
#include "shared/summary/hour_totals.h"
#include "util/json.h"

namespace shared::app {

// Data results, one record per "kind".
struct StatusResult {  // the latest stored times, read later with parse_ms
  std::optional<std::string> latest_ios;
  std::optional<std::string> latest_mac;
  // Why the shell's latest collect tick could not save new use (a read-only
  // or full disk, a history another program holds); none while ticks save.
  std::optional<std::string> tick_error;
  friend bool operator==(const StatusResult&, const StatusResult&) = default;
};
class PlainEvents;  // plain_events.h
struct EventsResult {
  // The events read from a parse tree; empty when `plain` holds them.
  std::vector<RawEvent> events;
  // Or the events of an answer read straight from its text, made into
  // records only when asked (a year of them is tens of megabytes).
  std::shared_ptr<const PlainEvents> plain = nullptr;
  // How many events the result holds, whichever way they were read.
  std::size_t size() const;
  // Equal when they hold the same events.
  friend bool operator==(const EventsResult& a, const EventsResult& b);
};
// The result's raw events, whichever way they were read.
std::vector<RawEvent> raw_events(EventsResult&& result);
// The result's events as the core's time-sorted uses: to_events of its raw
// events.
std::vector<stats::Use> uses_of(const EventsResult& result);
struct MetaResult {
  stats::MetaMap meta;  // app key -> metadata
  friend bool operator==(const MetaResult&, const MetaResult&) = default;
};
struct SetupResult {
  std::optional<setup::ShellFacts> facts;  // none: the shell has no facts
  friend bool operator==(const SetupResult&, const SetupResult&) = default;
};
struct OverridesResult {
  bool editable = false;  // the settings files can be written
  OverrideMap overrides;
  GroupMap groups;  // empty when left out
  friend bool operator==(const OverridesResult&, const OverridesResult&) = default;
};
struct HourTotalsResult {
  summary::HourTotals totals;
  friend bool operator==(const HourTotalsResult&, const HourTotalsResult&) = default;
};
struct ProgressResult {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  friend bool operator==(const ProgressResult&, const ProgressResult&) = default;
};
struct ErrorResult {  // any data request may fail with this
  std::string message;
  friend bool operator==(const ErrorResult&, const ErrorResult&) = default;
};
using DataResult = std::variant<StatusResult, EventsResult, MetaResult, SetupResult, OverridesResult,
                                HourTotalsResult, ProgressResult, ErrorResult>;

// The answer to a Data request.
struct DataResponse {
  double now_ms = 0;  // the shell's clock when the answer was made
  DataResult result;
  friend bool operator==(const DataResponse&, const DataResponse&) = default;
};
// The answer to a Clipboard request.
struct ClipboardResponse {
  bool ok = false;
  std::optional<std::string> error;  // why the copy failed
  friend bool operator==(const ClipboardResponse&, const ClipboardResponse&) = default;
};
// The answer to a Timer request.
struct TimerResponse {
  double now_ms = 0;  // the shell's clock when the timer fired
  friend bool operator==(const TimerResponse&, const TimerResponse&) = default;
};
// The answer to a System request; the core acts on its arrival alone.
struct SystemResponse {
  bool ok = false;
  friend bool operator==(const SystemResponse&, const SystemResponse&) = default;
};

// One answer, in the alternative that matches the request's effect.
using EffectOutput = std::variant<DataResponse, ClipboardResponse, TimerResponse, SystemResponse>;

// Readers of parsed values; each returns the record or the fault description.
json_read::Result<stats::AppMeta> read_app_meta(const util::json::Value& v);
// "kind" may stand anywhere; unknown kinds are refused naming the eight.
json_read::Result<DataResult> read_data_result(const util::json::Value& v);
json_read::Result<DataResponse> read_data_response(const util::json::Value& v);
json_read::Result<ClipboardResponse> read_clipboard_response(const util::json::Value& v);
json_read::Result<TimerResponse> read_timer_response(const util::json::Value& v);
json_read::Result<SystemResponse> read_system_response(const util::json::Value& v);

// Reads an answer text as the record that answers `kind`. Syntax faults give
// the JSON reader's message; a Render request has no answer and always fails.
// `owner`, when given, holds `text` and may give it up to the answer read.
json_read::Result<EffectOutput> read_effect_output(EffectKind kind, std::string_view text,
                                                   std::string* owner = nullptr);

}  // namespace shared::app
