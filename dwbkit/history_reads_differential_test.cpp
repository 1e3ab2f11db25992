// The history reads that were made faster, against the way they were made
// before, on a seeded random history: "/api/events" (read once into compact
// rows and written piece by piece), "/api/hour-totals" (counted from those
// rows instead of writing the events answer and reading it back) and
// "/api/status" (each device's latest times through its index instead of a
// MAX over the join). The earlier ways live on here as the reference.
#include <gtest/gtest.h>

#include <absl/time/time.h>
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "collector/store_sqlite.h"
#include "dwbkit/history_requests.h"
#include "dwbkit/hour_totals_request.h"
#include "dwbkit/testing/request_fixture.h"
#include "dwbkit/times.h"
#include "shared/app/event_times.h"
#include "shared/app/raw_event.h"
#include "shared/summary/hour_totals.h"
#include "shared/time/clock.h"
#include "util/json.h"

namespace dwbkit {
namespace {

using collector::store::Kind;
using testing::RequestFixture;

constexpr std::int64_t kYearUs = 365LL * 86'400'000'000;
constexpr std::int64_t kEndUs = 1717200000LL * 1'000'000;  // 2024-06-01T00:00:00Z

using collector::store::sql::wrap_add;
using collector::store::sql::wrap_sub;

std::int64_t floor_to_ms(std::int64_t us) {
  std::int64_t rest = us % 1000;
  if (rest < 0) rest += 1000;
  return us - rest;
}

// The events answer as it was made: the store's rows copied out whole, then
// written through the record writer.
std::string reference_events(KitState& kit, std::span<const Kind> kinds, std::int64_t start_us,
                             std::int64_t end_us) {
  auto store = kit.store();
  auto rows = store->intervals(kinds, start_us - 1000, end_us);
  if (!rows) return "store: " + rows.error().message;
  std::vector<std::pair<std::size_t, std::size_t>> groups;
  for (std::size_t i = 0; i < rows->size();) {
    std::size_t j = i + 1;
    while (j < rows->size() && (*rows)[j].device == (*rows)[i].device) ++j;
    groups.emplace_back(i, j);
    i = j;
  }
  std::stable_partition(groups.begin(), groups.end(), [&](const auto& g) { return !(*rows)[g.first].is_mac; });
  util::json::Writer w;
  w.begin_array();
  for (const auto& [first, last] : groups) {
    for (std::size_t i = last; i-- > first;) {
      const auto& use = (*rows)[i];
      const std::int64_t s = floor_to_ms(use.start_us);
      const std::int64_t e = wrap_add(s, use.duration_us);
      if (!(s < end_us && start_us < e)) continue;
      const std::int64_t from = std::max(s, start_us);
      const std::int64_t to = std::min(e, end_us);
      w.begin_object()
          .key("d")
          .value(static_cast<double>(wrap_sub(to, from)) / 1e6)
          .key("id")
          .value((use.is_mac ? "mac:" : "") + use.app)
          .key("t")
          .value(store_time_text(from))
          .end_object();
    }
  }
  w.end_array();
  return w.take();
}

// The hour totals as they were counted: the events answer read back as raw
// events, each start parsed by the time library, sorted stably by start.
std::string reference_hour_totals(const Reply& events, std::string_view tz, double now) {
  auto raw = shared::app::parse_raw_events(events.body);
  if (!raw) return "unreadable";
  std::vector<shared::stats::Use> uses;
  std::map<std::string, shared::stats::AppKey, std::less<>> keys;
  for (const auto& e : *raw) {
    absl::Time t;
    std::string error;
    if (!absl::ParseTime(absl::RFC3339_full, e.t, &t, &error)) continue;
    const double start = static_cast<double>(absl::ToUnixMillis(t));
    auto [it, fresh] = keys.try_emplace(e.id, shared::stats::AppKey(e.id));
    uses.push_back(shared::stats::Use{it->second, start, start + e.d * 1000.0});
  }
  std::stable_sort(uses.begin(), uses.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  const shared::time::Clock clock{std::string(tz)};
  return util::json::write(shared::summary::to_json(shared::summary::hour_totals(uses, clock, now)));
}

std::string sql_text(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// Three years of a seeded random history: two iPhones, this Mac, a device
// without uses; lengths of whole seconds and of odd microseconds, none,
// negative, and longer than four hours (which a window reads through their
// own index); app names that need escaping or look like a Mac's key.
struct RandomHistory : RequestFixture {
  std::vector<std::int64_t> edges;  // interval starts and ends, for windows that meet them

  explicit RandomHistory(unsigned seed) {
    std::mt19937_64 random(seed);
    const std::vector<std::string> apps = {"com.apple.MobileSMS", "com.apple.Safari", "mac:com.apple.Safari",
                                           "com.\"quoted\"", "back\\slash", "caf\u00e9.app", "ios.only",
                                           "x"};
    std::string statements = RequestFixture::device_row("phone-b", "ios") + RequestFixture::device_row("phone-a", "ios") +
                             RequestFixture::device_row("local", "mac") + RequestFixture::device_row("idle", "ios");
    std::uniform_int_distribution<std::int64_t> when(kEndUs - 3 * kYearUs, kEndUs);
    std::uniform_int_distribution<int> pick(0, 99);
    for (const char* device : {"phone-a", "phone-b", "local"}) {
      for (int i = 0; i < 700; ++i) {
        std::int64_t start = when(random);
        if (pick(random) < 50) start = start / 1'000'000 * 1'000'000;
        std::int64_t length = std::uniform_int_distribution<std::int64_t>(0, 7'200'000'000)(random);
        const int shape = pick(random);
        if (shape < 5) length = 0;
        else if (shape < 10) length = -length / 100;
        else if (shape < 15) length += 5 * 3'600'000'000LL;
        const std::string& app = apps[static_cast<std::size_t>(pick(random)) % apps.size()];
        statements += "INSERT OR IGNORE INTO interval (device, start_us, end_us, app) VALUES (" + sql_text(device) +
                      ", " + std::to_string(start) + ", " + std::to_string(start + length) + ", " + sql_text(app) + ");";
        edges.push_back(start);
        edges.push_back(start + length);
      }
    }
    // A busy day of shared starts: ties within a device and across devices.
    const std::int64_t busy = kEndUs - 40 * 86'400'000'000LL;
    for (int i = 0; i < 300; ++i) {
      const char* device = i % 3 == 0 ? "phone-a" : i % 3 == 1 ? "phone-b" : "local";
      const std::int64_t start = busy + pick(random) % 20 * 60'000'000 + (pick(random) < 20 ? 400 : 0);
      const std::int64_t length = pick(random) * 7'000'123;
      statements += "INSERT OR IGNORE INTO interval (device, start_us, end_us, app) VALUES (" + sql_text(device) +
                    ", " + std::to_string(start) + ", " + std::to_string(start + length) + ", " +
                    sql_text(apps[static_cast<std::size_t>(i) % apps.size()]) + ");";
      edges.push_back(start);
    }
    sql(statements);
  }
};

std::string ms_text(std::int64_t us) {
  std::string text = utc_text(us);
  std::string encoded;
  for (char c : text) encoded += c == ':' ? std::string("%3A") : std::string(1, c);
  return encoded;
}

TEST(HistoryReadsDifferential, EventsAnswerAsBefore) {
  RandomHistory h(20240601);
  std::mt19937_64 random(7);
  static constexpr Kind kIphone[] = {Kind::Iphone};
  static constexpr Kind kMac[] = {Kind::Mac};
  static constexpr Kind kBoth[] = {Kind::Iphone, Kind::Mac};
  const std::pair<const char*, std::span<const Kind>> devices[] = {
      {"", kIphone}, {"&device=mac", kMac}, {"&device=all", kBoth}, {"&device=ios", kIphone}};
  std::uniform_int_distribution<std::int64_t> spans[] = {
      std::uniform_int_distribution<std::int64_t>(60'000'000, 3'600'000'000),
      std::uniform_int_distribution<std::int64_t>(3'600'000'000, 15 * 86'400'000'000LL),
      std::uniform_int_distribution<std::int64_t>(15 * 86'400'000'000LL, 5 * kYearUs)};
  std::uniform_int_distribution<std::size_t> edge(0, h.edges.size() - 1);
  std::uniform_int_distribution<int> pick(0, 99);
  for (int i = 0; i < 400; ++i) {
    // Bounds whole milliseconds, as the request reads them; a third of the
    // windows begins or ends on an interval's edge.
    std::int64_t start = floor_to_ms(h.edges[edge(random)]) - (pick(random) < 66 ? pick(random) * 60'000'000LL : 0);
    std::int64_t end = start + spans[static_cast<std::size_t>(i % 3)](random);
    if (pick(random) < 33) end = h.edges[edge(random)];
    end = floor_to_ms(end);
    const auto& [device, kinds] = devices[static_cast<std::size_t>(i) % std::size(devices)];
    const std::string query = std::string("/api/events?start=") + ms_text(start) + "&end=" + ms_text(end) + device;
    const Reply reply = h.ask(query);
    ASSERT_EQ(reply.status, 200) << query;
    ASSERT_EQ(reply.body, reference_events(*h.kit, kinds, start, end)) << query;
  }
}

TEST(HistoryReadsDifferential, HourTotalsAsBefore) {
  RandomHistory h(17);
  for (const char* device : {"ios", "mac", "all", "iphone"}) {
    for (const char* tz : {"UTC", "Asia/Tokyo", "America/New_York", "Europe/Berlin", "Nowhere/Else"}) {
      for (const double now : {kEndUs / 1000.0, (kEndUs - kYearUs) / 1000.0}) {
        const std::string query = std::string("device=") + device + "&tz=" + tz;
        const Reply reply = hour_totals_at(parse_query(query), now, KitRef(*h.kit));
        ASSERT_EQ(reply.status, 200);
        const std::string events_query = std::string("/api/events?device=") + device +
                                         "&start=2000-01-01T00%3A00%3A00Z&end=" + ms_text(static_cast<std::int64_t>(now) * 1000 + 86'400'000'000LL);
        EXPECT_EQ(reply.body, reference_hour_totals(h.ask(events_query), tz, now)) << query << " at " << now;
      }
    }
  }
}

TEST(HistoryReadsDifferential, StatusAsBefore) {
  // The join's answers, read through a second connection.
  auto reference = [](RequestFixture& f) {
    collector::store::testing::SqliteProbe probe(f.data / "history.sqlite");
    auto latest = [&](const char* aggregate, const char* kind) {
      const auto rows =
          probe.rows(std::string("SELECT ") + aggregate + " FROM interval i JOIN device d ON d.id = i.device WHERE d.kind = '" + kind + "'");
      if (rows.empty() || rows[0][0] == "NULL") return std::string("null");
      // GCC 12 warns falsely on "..." + a std::string temporary (-Wrestrict, GCC bug 105651).
      return fmt::format("\"{}\"", store_time_text(floor_to_ms(std::stoll(rows[0][0]))));
    };
    return "{\"latest_ios\":" + latest("MAX(i.start_us)", "ios") + ",\"latest_mac\":" + latest("MAX(i.end_us)", "mac") + "}";
  };
  RandomHistory h(99);
  EXPECT_EQ(h.ask("/api/status").body, reference(h));
  // Rows of a device the device table does not know count for no kind; a
  // kind holding only devices without rows has no latest time.
  h.sql(RequestFixture::interval_row("ghost", kEndUs + 5'000'000, kEndUs + 6'000'000, "com.a") +
        "DELETE FROM interval WHERE device = 'local';");
  EXPECT_EQ(h.ask("/api/status").body, reference(h));
  EXPECT_NE(h.ask("/api/status").body.find("\"latest_mac\":null"), std::string::npos);
}

}  // namespace
}  // namespace dwbkit
