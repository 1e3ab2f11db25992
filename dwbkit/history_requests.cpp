#include "dwbkit/history_requests.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <string_view>
#include <unordered_map>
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

// The app keys of a window's rows, each kept once: a year of rows names a
// few hundred apps.
class KeyIndex {
 public:
  explicit KeyIndex(std::vector<std::string>& keys) : keys_(keys) {}

  std::uint32_t find(bool is_mac, std::string_view app) {
    // A device's rows come by start, and an app's uses follow one another
    // often enough that the last hit saves most of the hashing.
    if (last_ && is_mac == last_is_mac_ && app == last_->first) return last_->second;
    auto& index = is_mac ? mac_ : iphone_;
    auto found = index.find(app);
    if (found == index.end()) {
      std::string key = is_mac ? "mac:" : "";
      key.append(app);
      keys_.push_back(std::move(key));
      found = index.emplace(std::string(app), static_cast<std::uint32_t>(keys_.size() - 1)).first;
    }
    last_ = &*found;  // a node of the map: stays put while others are added
    last_is_mac_ = is_mac;
    return found->second;
  }

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;
  std::vector<std::string>& keys_;
  Map mac_;
  Map iphone_;
  const Map::value_type* last_ = nullptr;
  bool last_is_mac_ = false;
};

}  // namespace

double WindowUses::Use::seconds() const { return static_cast<double>(wrap_sub(to_us, from_us)) / 1e6; }

std::expected<WindowUses, Reply> window_uses(const Query& query, KitRef kit) {
  const auto bounds = read_bounds(query);
  if (!bounds) return std::unexpected(error_response(400, kBadBounds));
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

  // The rows as the store hands them over (device by device, each by
  // start), 24 bytes each: a year of them is read without a text copied.
  struct Row {
    std::uint32_t key;
    std::int64_t start_us;
    std::int64_t duration_us;
  };
  struct Group {
    std::size_t first;  // [first, last) in `rows`
    std::size_t last;
    bool is_mac;
  };
  WindowUses out;
  std::vector<Row> rows;
  std::vector<Group> groups;
  {
    auto store = kit.get().store();
    if (!store) {
      if (store.open_failure()) return std::unexpected(store_failure(*store.open_failure()));
      return out;
    }
    KeyIndex index(out.keys);
    std::string device;
    const char* device_at = nullptr;  // where the store keeps `device`'s text during the read
    auto read = store->each_interval(kinds, start_us - 1000, end_us, [&](const collector::store::IntervalView& v) {
      // The store hands a device's rows over with one text of its id: the
      // same address is the same device, and only a new one is compared.
      if (groups.empty() || (v.device.data() != device_at && v.device != device)) {
        if (!groups.empty()) groups.back().last = rows.size();
        groups.push_back(Group{rows.size(), rows.size(), v.is_mac});
        device.assign(v.device);
      }
      device_at = v.device.data();
      rows.push_back(Row{index.find(v.is_mac, v.app), v.start_us, wrap_sub(v.end_us, v.start_us)});
    });
    if (!read) return std::unexpected(store_failure(read.error()));
    if (!groups.empty()) groups.back().last = rows.size();
  }
  std::stable_partition(groups.begin(), groups.end(), [](const Group& g) { return !g.is_mac; });

  out.uses.reserve(rows.size());
  for (const Group& group : groups) {
    for (std::size_t i = group.last; i-- > group.first;) {
      const Row& row = rows[i];
      const std::int64_t s = floor_to_ms(row.start_us);
      const std::int64_t e = wrap_add(s, row.duration_us);
      if (!(s < end_us && start_us < e)) continue;
      out.uses.push_back(WindowUses::Use{row.key, std::max(s, start_us), std::min(e, end_us)});
    }
  }
  return out;
}

Reply events(const Query& query, KitRef kit) {
  auto window = window_uses(query, kit);
  if (!window) return std::move(window.error());
  // Every element reads {"d":…,"id":"<key>","t":"<start>"}: the part from
  // the key to the opening quote of the start is written once per app.
  std::vector<std::string> key_parts;
  key_parts.reserve(window->keys.size());
  std::size_t widest = 0;
  for (const auto& key : window->keys) {
    std::string part = R"(,"id":)";
    util::json::write_string(part, key);
    part.append(R"(,"t":")");
    widest = std::max(widest, part.size());
    key_parts.push_back(std::move(part));
  }
  // A double takes at most 24 bytes, a time text at most 40.
  constexpr std::string_view kOpen = R"({"d":)";
  constexpr std::string_view kClose = R"("})";
  std::string body;
  body.reserve(2 + window->uses.size() * (1 + kOpen.size() + 24 + widest + 40 + kClose.size()));
  body.push_back('[');
  StoreTimeTexts times;
  for (const auto& use : window->uses) {
    if (body.size() > 1) body.push_back(',');
    body.append(kOpen);
    append_seconds(body, wrap_sub(use.to_us, use.from_us));
    body.append(key_parts[use.key]);
    times.append(body, use.from_us);
    body.append(kClose);
  }
  body.push_back(']');
  return json_text_response(200, std::move(body));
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
