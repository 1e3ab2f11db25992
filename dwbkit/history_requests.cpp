#include "dwbkit/history_requests.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#include "dwbkit/times.h"
#include "util/json.h"

namespace dwbkit {
namespace {

using collector::store::Kind;

constexpr std::string_view kBadBounds = "missing or bad start/end";

struct Bounds {
  std::int64_t start_ms;
  std::int64_t end_ms;
};

std::optional<Bounds> read_bounds(const Query& query) {
  const auto start = query_param(query, "start");
  const auto end = query_param(query, "end");
  if (!start || !end) return std::nullopt;
  const auto start_ms = parse_rfc3339_ms(*start);
  const auto end_ms = parse_rfc3339_ms(*end);
  if (!start_ms || !end_ms) return std::nullopt;
  return Bounds{*start_ms, *end_ms};
}

// Two's-complement arithmetic for stored values that may be absurd: wraps
// instead of overflowing, as the store's own arithmetic does.
std::int64_t wrap_add(std::int64_t a, std::int64_t b) {
  return std::bit_cast<std::int64_t>(std::bit_cast<std::uint64_t>(a) + std::bit_cast<std::uint64_t>(b));
}
std::int64_t wrap_sub(std::int64_t a, std::int64_t b) {
  return std::bit_cast<std::int64_t>(std::bit_cast<std::uint64_t>(a) - std::bit_cast<std::uint64_t>(b));
}

// Down to a whole millisecond, toward the past also before 1970.
std::int64_t floor_to_ms(std::int64_t us) {
  std::int64_t rest = us % 1000;
  if (rest < 0) rest += 1000;
  return us - rest;
}

Reply store_failure(const collector::store::StoreError& e) { return error_response(500, "store: " + e.message); }

// Without an open store: 500 with the database's error when the history file
// is there but would not open (the panel says so), else the empty answer of a
// history not made yet.
Reply no_store(const StoreLock& lock, std::string_view empty) {
  if (lock.open_failure()) return store_failure(*lock.open_failure());
  return json_text_response(200, std::string(empty));
}

// The longest beginning of `id` of at most 8 bytes that ends at a character
// boundary.
std::string_view short_device(std::string_view id) {
  if (id.size() <= 8) return id;
  std::size_t cut = 8;
  while (cut > 0 && (static_cast<unsigned char>(id[cut]) & 0xC0) == 0x80) --cut;
  return id.substr(0, cut);
}

}  // namespace

Reply events(const Query& query, KitRef kit) {
  const auto bounds = read_bounds(query);
  if (!bounds) return error_response(400, kBadBounds);
  const std::int64_t start_us = bounds->start_ms * 1000;
  const std::int64_t end_us = bounds->end_ms * 1000;

  static constexpr Kind kIphone[] = {Kind::Iphone};
  static constexpr Kind kMac[] = {Kind::Mac};
  static constexpr Kind kBoth[] = {Kind::Iphone, Kind::Mac};
  std::span<const Kind> kinds = kIphone;
  if (const auto device = query_param(query, "device")) {
    if (*device == "mac") kinds = kMac;
    else if (*device == "all") kinds = kBoth;
  }

  std::vector<collector::store::StoredInterval> rows;
  // Each device's rows as [first, last) indexes, iPhones first.
  std::vector<std::pair<std::size_t, std::size_t>> groups;
  {
    auto store = kit.get().store();
    if (!store) return no_store(store, "[]");
    auto found = store->intervals(kinds, start_us - 1000, end_us);
    if (!found) return store_failure(found.error());
    rows = std::move(*found);
    for (std::size_t i = 0; i < rows.size();) {
      std::size_t j = i + 1;
      while (j < rows.size() && rows[j].device == rows[i].device) ++j;
      groups.emplace_back(i, j);
      i = j;
    }
  }
  std::stable_partition(groups.begin(), groups.end(), [&](const auto& g) { return !rows[g.first].is_mac; });

  util::json::Writer w;
  w.reserve(rows.size() * 96 + 2);
  w.begin_array();
  std::string id;
  std::string t;
  for (const auto& [first, last] : groups) {
    for (std::size_t i = last; i-- > first;) {
      const auto& use = rows[i];
      const std::int64_t s = floor_to_ms(use.start_us);
      const std::int64_t e = wrap_add(s, use.duration_us);
      if (!(s < end_us && start_us < e)) continue;
      const std::int64_t from = std::max(s, start_us);
      const std::int64_t to = std::min(e, end_us);
      id.clear();
      if (use.is_mac) id.append("mac:");
      id.append(use.app);
      t.clear();
      append_store_time_text(t, from);
      w.begin_object()
          .key("d")
          .value(static_cast<double>(wrap_sub(to, from)) / 1e6)
          .key("id")
          .value(id)
          .key("t")
          .value(t)
          .end_object();
    }
  }
  w.end_array();
  return json_text_response(200, w.take());
}

Reply status(KitRef kit) {
  KitState& state = kit.get();
  std::optional<collector::store::StoreError> open_failure;
  auto latest = [&](Kind kind) -> util::json::Value {
    std::optional<std::int64_t> us;
    {
      auto store = state.store();
      if (!store) {
        open_failure = store.open_failure();
        return nullptr;
      }
      auto found = kind == Kind::Mac ? store->latest_end(kind) : store->latest_start(kind);
      if (found) us = *found;
    }
    if (!us) return nullptr;
    return store_time_text(floor_to_ms(*us));
  };
  util::json::Value ios = latest(Kind::Iphone);
  if (open_failure) return store_failure(*open_failure);
  util::json::Value mac = latest(Kind::Mac);
  if (open_failure) return store_failure(*open_failure);
  return json_response(200, util::json::Object{{"latest_ios", std::move(ios)}, {"latest_mac", std::move(mac)}});
}

Reply raw(const Query& query, KitRef kit) {
  const auto bounds = read_bounds(query);
  if (!bounds) return error_response(400, kBadBounds);
  std::vector<collector::store::RawFocus> rows;
  {
    auto store = kit.get().store();
    if (!store) return no_store(store, "[]");
    auto found = store->changes(Kind::Iphone, bounds->start_ms, bounds->end_ms);
    if (!found) return store_failure(found.error());
    rows = std::move(*found);
  }
  util::json::Writer w;
  w.begin_array();
  for (const auto& row : rows) {
    w.begin_object()
        .key("bundle")
        .value(row.bundle)
        .key("dev")
        .value(short_device(row.device))
        .key("fg")
        .value(row.fg)
        .key("ms")
        .value(static_cast<long long>(row.ms))
        .end_object();
  }
  w.end_array();
  return json_text_response(200, w.take());
}

}  // namespace dwbkit
