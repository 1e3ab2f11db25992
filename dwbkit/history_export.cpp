/*
 * Builds the full-history export in two passes over compact data. history() reads every interval
 * of both device kinds into Sessions while it holds the store, then lets the store go before it
 * resolves app names and loads the user's category overrides. Sessions keeps each device and each
 * app once, plus a 24-byte row for each session. Document turns each device and each app into a
 * prewritten JSON fragment, measures the whole output exactly, and then appends the fragments and
 * times row by row into one reserved string.
 */
#include "dwbkit/history_export.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <unordered_map>
#include <vector>

#include "dwbkit/meta_requests.h"
#include "dwbkit/settings_files.h"
#include "dwbkit/times.h"
#include "shared/i18n/locale.h"
#include "shared/stats/lookup.h"
#include "util/json.h"

namespace dwbkit::exporter {
namespace {

using collector::store::Kind;

constexpr std::string_view kMacPrefix = "mac:";
constexpr std::string_view kThisMac = "local";

std::int64_t now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Hashes by string_view. Together with std::equal_to<> in the maps below, it lets find() take the
// store's view of an app identifier without building a std::string for every row.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The history as the export reads it under the store lock: every interval
// with a length, in the store's order, each device and app kept once. A row
// is 24 bytes, so that a year of rows is small beside the document.
class Sessions {
 public:
  struct Device {
    std::string id;
    bool is_mac = false;
  };
  struct App {
    std::string key;  // "mac:" + bundle identifier, or the bare identifier
    bool is_mac = false;
    std::string_view bundle() const { return std::string_view(key).substr(is_mac ? kMacPrefix.size() : 0); }
  };
  struct Row {
    std::uint32_t device;
    std::uint32_t app;
    std::int64_t start_us;
    std::int64_t end_us;
  };

  void add(const collector::store::IntervalView& v) {
    if (v.end_us <= v.start_us) return;  // no length: not a session
    // Compares only with the last device added. So each device gets one entry only while the store
    // hands over all of a device's rows together, as its order by device then start does. Rows
    // then refer to devices_ by position.
    if (devices_.empty() || devices_.back().id != v.device) devices_.push_back(Device{std::string(v.device), v.is_mac});
    // Mac and phone apps are indexed apart, so a phone app stored as "mac:x" and the Mac's "x"
    // become two App entries that share the key "mac:x". history() removes that repeat when it
    // builds the lookup keys.
    auto& index = v.is_mac ? mac_apps_ : phone_apps_;
    auto found = index.find(v.app);
    if (found == index.end()) {
      std::string key = v.is_mac ? std::string(kMacPrefix) : std::string();
      key.append(v.app);
      apps_.push_back(App{std::move(key), v.is_mac});
      found = index.emplace(std::string(v.app), static_cast<std::uint32_t>(apps_.size() - 1)).first;
    }
    rows_.push_back(Row{static_cast<std::uint32_t>(devices_.size() - 1), found->second, v.start_us, v.end_us});
  }

  const std::vector<Device>& devices() const { return devices_; }
  const std::vector<App>& apps() const { return apps_; }
  const std::vector<Row>& rows() const { return rows_; }

 private:
  std::vector<Device> devices_;
  std::vector<App> apps_;
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> mac_apps_;
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> phone_apps_;
  std::vector<Row> rows_;
};

// The session's length in seconds.
double seconds_of(const Sessions::Row& row) {
  // The exact difference: end and start may lie further apart than 64 bits hold.
  return static_cast<double>(static_cast<__int128>(row.end_us) - static_cast<__int128>(row.start_us)) / 1e6;
}

// Writes the document. Every session's text is the same up to "start" for one
// device and one app, so those two pieces are written once each, and the
// document's length is known before a byte of it is written.
class Document {
 public:
  Document(const Sessions& sessions, std::int64_t now_us, const shared::stats::MetaMap& meta,
           const shared::stats::Lookup& lookup)
      : sessions_(sessions) {
    util::json::Writer head;
    head.begin_object().key("format").value(kFormat).key("exported_at").value(utc_text(now_us));
    head.key("note").value(kNote).key("sessions");
    // The writer's text stops after the "sessions" key. The bracket is added by hand because the
    // rows are appended as raw fragments, not through the writer.
    head_ = head.take();
    head_.append("[");
    for (const auto& device : sessions.devices()) {
      std::string text = device.is_mac ? R"({"device":"mac","device_id":)" : R"({"device":"iphone","device_id":)";
      util::json::write_string(text, device.id == kThisMac ? std::string_view("this-mac") : std::string_view(device.id));
      text.append(R"(,"app":)");
      device_parts_.push_back(std::move(text));
    }
    const shared::i18n::Locale& english = shared::i18n::Locale::English;
    for (const auto& app : sessions.apps()) {
      std::string text;
      util::json::write_string(text, app.key);
      text.append(R"(,"name":)");
      auto found = meta.find(app.key);
      // Uses the resolver's name when it is non-empty, otherwise the identifier without a Mac
      // prefix. For example, key "mac:com.x" with no name gives "com.x", while a phone app keyed
      // "mac:x" keeps "mac:x", since its bundle() strips nothing.
      util::json::write_string(text, found != meta.end() && !found->second.name.empty() ? std::string_view(found->second.name)
                                                                                         : app.bundle());
      text.append(R"(,"category":)");
      util::json::write_string(text, english.category(lookup.cat(app.key)));
      // Each app fragment ends by opening the "start" string, so write() appends the start time
      // straight after it.
      text.append(lookup.is_system(app.key) ? R"(,"system":true,"start":")" : R"(,"system":false,"start":")");
      app_parts_.push_back(std::move(text));
    }
  }

  std::string write() const {
    std::string out;
    // size() has to count exactly the bytes appended below. If the two ever disagreed, the output
    // would still be correct, but the string could regrow.
    out.reserve(size());
    out.append(head_);
    bool first = true;
    for (const auto& row : sessions_.rows()) {
      if (!first) out.push_back(',');
      first = false;
      out.append(device_parts_[row.device]);
      out.append(app_parts_[row.app]);
      append_utc_text(out, row.start_us);
      out.append(kBetweenTimes);
      append_utc_text(out, row.end_us);
      out.append(kBeforeSeconds);
      util::json::write_double(out, seconds_of(row));
      out.push_back('}');
    }
    out.append(kTail);
    return out;
  }

 private:
  static constexpr std::string_view kBetweenTimes = R"(","end":")";
  static constexpr std::string_view kBeforeSeconds = R"(","seconds":)";
  static constexpr std::string_view kTail = "]}";

  std::size_t size() const {
    std::size_t total = head_.size() + kTail.size();
    // The seconds are formatted into a scratch string because a double's text length is only known
    // once it is written. The times need no scratch, because utc_text_size gives their length
    // directly.
    std::string seconds;
    for (const auto& row : sessions_.rows()) {
      seconds.clear();
      util::json::write_double(seconds, seconds_of(row));
      total += device_parts_[row.device].size() + app_parts_[row.app].size() + utc_text_size(row.start_us) +
               kBetweenTimes.size() + utc_text_size(row.end_us) + kBeforeSeconds.size() + seconds.size() + 1;
    }
    if (!sessions_.rows().empty()) total += sessions_.rows().size() - 1;  // the commas
    return total;
  }

  // This is a reference, so the Sessions given to the constructor must outlive the Document;
  // history() builds and writes it in one expression.
  const Sessions& sessions_;
  std::string head_;
  std::vector<std::string> device_parts_;  // up to "app":
  std::vector<std::string> app_parts_;     // from the app key up to "start":"
};

}  // namespace

std::expected<std::string, std::string> history(std::int64_t now, KitRef kit) {
  KitState& state = kit.get();
  Sessions sessions;
  {
    // Ending this block drops the store handle before cloud::meta, which may wait on the resolver,
    // so the store is not held during name lookups.
    auto store = state.store();
    if (!store) return std::unexpected(std::string("no store"));
    static constexpr Kind kBoth[] = {Kind::Iphone, Kind::Mac};
    auto read = store->each_interval(kBoth, std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max(),
                                     [&](const collector::store::IntervalView& v) { sessions.add(v); });
    if (!read) return std::unexpected(read.error().message);
  }

  std::vector<std::string> keys;
  keys.reserve(sessions.apps().size());
  for (const auto& app : sessions.apps()) keys.push_back(app.key);
  // Sorting and then removing repeats hands cloud::meta each key once, in byte order.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());  // a phone's "mac:x" meets the Mac's x

  shared::stats::MetaMap meta;
  for (auto& [key, m] : cloud::meta(keys, state)) {
    meta.insert_or_assign(std::move(key),
                          shared::stats::AppMeta{std::move(m.name), std::move(m.genre), m.system, m.icon});
  }
  shared::stats::OverrideMap overrides;
  for (const auto& [key, category] : load_overrides(state.data_folder())) overrides.emplace(key, category);
  const shared::stats::Lookup lookup(meta, overrides);
  return Document(sessions, now, meta, lookup).write();
}

Reply export_reply(KitRef kit) {
  auto document = history(now_us(), kit);
  if (!document) return error_response(500, document.error());
  return json_text_response(200, std::move(*document));
}

}  // namespace dwbkit::exporter
