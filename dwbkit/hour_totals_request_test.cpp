#include "dwbkit/hour_totals_request.h"

#include <gtest/gtest.h>

#include <map>

#include "dwbkit/testing/offline_kit.h"
#include "dwbkit/testing/request_fixture.h"

namespace dwbkit {
namespace {

namespace fs = std::filesystem;
using testing::OfflineKit;
using testing::RequestFixture;

constexpr std::int64_t kTuesday = 1709596800;         // 2024-03-05T00:00:00Z, in seconds
constexpr std::int64_t k2000 = 946684800;             // 2000-01-01T00:00:00Z
constexpr double kNow = (kTuesday + 86400) * 1000.0;  // 2024-03-06T00:00:00Z

constexpr std::int64_t time_us(int h, int m, std::int64_t day = kTuesday) {
  return (day + h * 3600 + m * 60) * 1'000'000;
}

// The reply body: `hours` maps an hour to its "[key,seconds]" pairs.
std::string totals(int days, const char* first_ms, const std::map<int, std::string>& hours) {
  std::string out = "{\"days\":" + std::to_string(days) + ",\"first_ms\":" + first_ms + ",\"hours\":[";
  for (int h = 0; h < 24; ++h) {
    if (h) out += ",";
    auto it = hours.find(h);
    out += "[" + (it == hours.end() ? std::string() : it->second) + "]";
  }
  return out + "]}";
}

struct TotalsHistory : OfflineKit {
  TotalsHistory() {
    sql(RequestFixture::device_row("phone", "ios") + RequestFixture::device_row("local", "mac") +
        RequestFixture::interval_row("phone", time_us(10, 0), time_us(10, 30), "com.a") +
        RequestFixture::interval_row("phone", time_us(10, 50), time_us(11, 10), "com.b") +
        RequestFixture::interval_row("local", time_us(12, 0), time_us(12, 10), "com.apple.Safari"));
  }
  Reply totals_at(std::string_view query, double now = kNow) {
    return hour_totals_at(parse_query(query), now, KitRef(*kit));
  }
};

TEST(HourTotalsRequest, DeviceAndZoneChoice) {
  TotalsHistory h;
  const std::string ios_utc = totals(1, "1709632800000.0",
                                     {{10, R"(["com.a",1800.0],["com.b",600.0])"}, {11, R"(["com.b",600.0])"}});
  struct Case {
    std::string query;
    std::string body;
  };
  const Case cases[] = {
      {"", ios_utc},
      {"device=ios&tz=UTC", ios_utc},
      {"tz=Not/AZone", ios_utc},
      {"device=mac", totals(1, "1709640000000.0", {{12, R"(["mac:com.apple.Safari",600.0])"}})},
      // A device value holding "&…" stays one value: it neither picks the Mac
      // nor moves the window past the iPhone's uses (it reads as the iPhones).
      {"device=mac%26device%3Dall", ios_utc},
      {"device=ios%26start%3D2024-03-05T11%3A00%3A00Z", ios_utc},
      {"tz=Asia/Tokyo",
       totals(1, "1709632800000.0", {{19, R"(["com.a",1800.0],["com.b",600.0])"}, {20, R"(["com.b",600.0])"}})},
      {"device=all",
       totals(1, "1709632800000.0",
              {{10, R"(["com.a",1800.0],["com.b",600.0])"}, {11, R"(["com.b",600.0])"},
               {12, R"(["mac:com.apple.Safari",600.0])"}})},
  };
  for (const auto& c : cases) EXPECT_EQ(h.totals_at(c.query), (Reply{200, "application/json", c.body})) << c.query;
  // Through the dispatch, at the real now.
  EXPECT_EQ(h.ask("/api/hour-totals").body, ios_utc);
}

TEST(HourTotalsRequest, WindowFrom2000ToOneDayAfterNow) {
  OfflineKit f;
  f.sql(RequestFixture::device_row("phone", "ios") +
        RequestFixture::interval_row("phone", time_us(10, 0, k2000 - 86400 * 3), time_us(10, 5, k2000 - 86400 * 3),
                                     "com.old") +
        RequestFixture::interval_row("phone", time_us(23, 30, k2000 - 86400), time_us(0, 30, k2000), "com.edge") +
        // Starts 23 hours after now: a clock set ahead.
        RequestFixture::interval_row("phone", time_us(23, 0), time_us(23, 20), "com.ahead") +
        // Starts a day and more after now: outside the window.
        RequestFixture::interval_row("phone", time_us(1, 0, kTuesday + 86400), time_us(1, 5, kTuesday + 86400),
                                     "com.late"));
  const double now = (kTuesday + 0) * 1000.0;
  EXPECT_EQ(hour_totals_at({}, now, KitRef(*f.kit)).body,
            totals(2, "946684800000.0", {{0, R"(["com.edge",1800.0])"}}));
}

TEST(HourTotalsRequest, NoDatabaseFailedQueryAndDamagedRows) {
  {
    OfflineKit f;
    fs::create_directories(f.data / "history.sqlite");  // no history can be made: not an empty one
    const Reply r = hour_totals_at({}, kNow, KitRef(*f.kit));
    EXPECT_EQ(r.status, 500);
    EXPECT_TRUE(r.body.starts_with(R"({"error":"store: cannot open the history in )" + f.data.string() + ": "))
        << r.body;
  }
  {
    TotalsHistory h;
    h.sql("DROP TABLE interval;");
    const Reply r = h.totals_at("");
    EXPECT_EQ(r.status, 500);
    EXPECT_TRUE(r.body.starts_with(R"({"error":"store: no such table: )")) << r.body;
  }
  {
    TotalsHistory h;
    h.sql("INSERT INTO interval (device, start_us, end_us, app) VALUES ('phone', 1709640000000000, 1709640060000000, "
          "CAST(X'FF' AS TEXT));");
    // A stored app that is not UTF-8 is written with U+FFFD, so the events
    // text still reads back and the totals count that use.
    const Reply events = h.ask("/api/events?start=2024-03-05T00:00:00Z&end=2024-03-06T00:00:00Z");
    ASSERT_EQ(events.status, 200);
    ASSERT_TRUE(util::json::parse(events.body)) << events.body;
    EXPECT_NE(events.body.find("\xef\xbf\xbd"), std::string::npos);
    EXPECT_EQ(h.totals_at("").status, 200);
  }
}

}  // namespace
}  // namespace dwbkit
