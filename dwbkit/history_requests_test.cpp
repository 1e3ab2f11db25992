/*
 * Runs the three history handlers and the hour-free parts of their replies through a request
 * fixture: each test fills a small history with SQL, asks a path as the server would, and compares
 * whole replies or bodies. The History fixture and the expected iPhone and Mac arrays are shared,
 * so a change to the rows changes several tests' expectations. Covered are clipping and order of
 * uses, device choice, the accepted and refused forms of bounds, status's latest times, raw's
 * short device names, and the 500 replies for a history that cannot be made, is damaged, or lacks
 * its tables.
 */
#include "dwbkit/history_requests.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "dwbkit/testing/request_fixture.h"

namespace dwbkit {
namespace {

namespace fs = std::filesystem;
using testing::RequestFixture;

constexpr std::int64_t kDay = 1709596800;  // 2024-03-05T00:00:00Z

// Microseconds since 1970 for a time of the test day, e.g. at(10, 0, 0, 400'250) is (1709596800 +
// 36000) * 1'000'000 + 400'250 = 1709632800400250.
constexpr std::int64_t at(int h, int m, int s, std::int64_t micros = 0) {
  return (kDay + h * 3600 + m * 60 + s) * 1'000'000 + micros;
}

// Two iPhones whose identifiers sort after this Mac's, and uses around the
// window 10:00 to 11:00.
struct History : RequestFixture {
  // Against the window 10:00 to 11:00 the handler keeps a use only when it starts before the end
  // and ends after the start: com.d (ending exactly at 10:00) and com.e (starting exactly at
  // 11:00) fail that test, while com.c, whose start equals its end at 10:30, passes both.
  History() {
    sql(device_row("phone-a", "ios") + device_row("phone-b", "ios") + device_row("local", "mac") +
        interval_row("phone-a", at(9, 0, 0), at(10, 0, 0), "com.d") +        // ends at the window start
        interval_row("phone-a", at(9, 59, 0), at(10, 1, 0), "com.a") +       // begins before it
        interval_row("phone-a", at(10, 0, 0, 400'250), at(10, 0, 1, 400'250), "com.b") +
        interval_row("phone-a", at(10, 30, 0), at(10, 30, 0), "com.c") +     // no length
        interval_row("phone-a", at(11, 0, 0), at(11, 5, 0), "com.e") +       // begins at the window end
        interval_row("phone-b", at(10, 10, 0), at(10, 20, 0), "com.f") +
        interval_row("local", at(10, 40, 0), at(10, 41, 30, 500'000), "com.apple.Safari") +
        interval_row("local", at(10, 59, 30), at(11, 10, 0, 999), "com.x"));  // ends after the window
  }
};

constexpr const char* kWindow = "start=2024-03-05T10:00:00Z&end=2024-03-05T11:00:00Z";
// phone-a's uses latest start first, then phone-b's; com.a is cut at 10:00 to 60 s, and com.b's
// start is floored to 10:00:00.400 before its length is added, so it still lasts 1.0 s.
const std::string kIphoneUses =
    R"({"d":0.0,"id":"com.c","t":"2024-03-05T10:30:00.000000+00:00"},)"
    R"({"d":1.0,"id":"com.b","t":"2024-03-05T10:00:00.400000+00:00"},)"
    R"({"d":60.0,"id":"com.a","t":"2024-03-05T10:00:00.000000+00:00"},)"
    R"({"d":600.0,"id":"com.f","t":"2024-03-05T10:10:00.000000+00:00"})";
// Mac uses come after all iPhone uses; com.x's end 11:10:00.000999 is clipped to 11:00, leaving
// 30.0 s.
const std::string kMacUses =
    R"({"d":30.0,"id":"mac:com.x","t":"2024-03-05T10:59:30.000000+00:00"},)"
    R"({"d":90.5,"id":"mac:com.apple.Safari","t":"2024-03-05T10:40:00.000000+00:00"})";

TEST(EventsRequest, WindowClippingOrderAndDeviceChoice) {
  History h;
  struct Case {
    std::string device;
    std::string body;
  };
  // Only the exact texts "mac" and "all" pick other devices; a different case, an unknown or empty
  // value, and a repeated parameter all end up with the iPhones.
  const Case cases[] = {
      {"&device=all", "[" + kIphoneUses + "," + kMacUses + "]"},
      {"&device=mac", "[" + kMacUses + "]"},
      {"", "[" + kIphoneUses + "]"},
      {"&device=ios", "[" + kIphoneUses + "]"},
      {"&device=MAC", "[" + kIphoneUses + "]"},
      {"&device=iphone", "[" + kIphoneUses + "]"},
      {"&device=", "[" + kIphoneUses + "]"},
      {"&device=ios&device=mac", "[" + kIphoneUses + "]"},
  };
  for (const auto& c : cases) {
    const Reply r = h.ask(std::string("/api/events?") + kWindow + c.device);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, "application/json");
    EXPECT_EQ(r.body, c.body) << c.device;
  }
}

TEST(EventsRequest, BoundsInOtherZonesAndForms) {
  History h;
  const std::string all = "[" + kIphoneUses + "," + kMacUses + "]";
  // 11:00+01:00 and 06:00-05:00 are both UTC times, 10:00 and 11:00, so the window matches
  // kWindow; "%2B" is the encoded "+", and a lowercase "t" is accepted.
  EXPECT_EQ(h.ask("/api/events?device=all&start=2024-03-05T11:00:00%2B01:00&end=2024-03-05t06:00:00.000-05:00").body,
            all);
  // A blank in place of "T" and a lowercase "z" are read too, and the end's fraction below a
  // millisecond is dropped, since com.x still lasts exactly 30.0 s.
  EXPECT_EQ(h.ask("/api/events?device=all&start=2024-03-05+10:00:00z&end=2024-03-05T11:00:00.0009Z").body, all);
  // A "+" that is not encoded arrives as a blank, and the bound no longer reads.
  EXPECT_EQ(h.ask("/api/events?start=2024-03-05T11:00:00+01:00&end=2024-03-05T11:00:00Z").status, 400);
  // The use of com.b begins at 10:00:00.400 once moved back to the
  // millisecond; a window from 10:00:00.401 clips it and com.a alike.
  EXPECT_EQ(h.ask("/api/events?start=2024-03-05T10:00:00.401Z&end=2024-03-05T10:00:01Z").body,
            R"([{"d":0.599,"id":"com.b","t":"2024-03-05T10:00:00.401000+00:00"},)"
            R"({"d":0.599,"id":"com.a","t":"2024-03-05T10:00:00.401000+00:00"}])");
}

TEST(EventsRequest, EmptyAndRefusedWindows) {
  History h;
  // An end before the start is not refused: no use can overlap it, so the answer is an empty
  // array.
  EXPECT_EQ(h.ask("/api/events?start=2024-03-05T11:00:00Z&end=2024-03-05T10:00:00Z&device=all").body, "[]");
  EXPECT_EQ(h.ask("/api/events?start=2024-03-05T12:00:00Z&end=2024-03-05T13:00:00Z").body, "[]");
  // A bound without a zone, an empty bound and a parameter name in another case count as missing,
  // for raw as much as for events.
  const Reply bad{400, "application/json", R"({"error":"missing or bad start/end"})"};
  for (const char* q : {"", "?start=2024-03-05T10:00:00Z", "?end=2024-03-05T10:00:00Z",
                        "?start=2024-03-05T10:00:00&end=2024-03-05T11:00:00Z", "?start=&end=",
                        "?Start=2024-03-05T10:00:00Z&end=2024-03-05T11:00:00Z"}) {
    EXPECT_EQ(h.ask(std::string("/api/events") + q), bad) << q;
    EXPECT_EQ(h.ask(std::string("/api/raw") + q), bad) << q;
  }
}

TEST(StatusRequest, LatestIphoneStartAndLatestMacEnd) {
  History h;
  // latest_ios is com.e's start even though it lies outside any window, and latest_mac is com.x's
  // end with its 999 µs floored away.
  EXPECT_EQ(h.ask("/api/status").body,
            R"({"latest_ios":"2024-03-05T11:00:00.000000+00:00","latest_mac":"2024-03-05T11:10:00.000000+00:00"})");
  EXPECT_EQ(h.ask("/api/status?x=1"), h.ask("/api/status"));

  // With no iPhone row the iPhone field is null, and the Mac end 08:00:01.123456 floors to .123.
  RequestFixture mac_only;
  mac_only.sql(RequestFixture::device_row("local", "mac") +
               RequestFixture::interval_row("local", at(8, 0, 0), at(8, 0, 1, 123'456), "com.a"));
  EXPECT_EQ(mac_only.ask("/api/status").body,
            R"({"latest_ios":null,"latest_mac":"2024-03-05T08:00:01.123000+00:00"})");
}

TEST(RawRequest, IphoneFocusRowsWithShortDeviceNames) {
  RequestFixture f;
  // 10:00:00 of the test day in the focus table's seconds, obtained by subtracting the constant
  // from Unix seconds; each focus row adds its offset in seconds.
  const double cf = static_cast<double>(kDay + 10 * 3600) - 978307200.0;  // 10:00:00
  auto focus = [&](const char* device, double offset, const char* bundle, int fg) {
    return "INSERT INTO focus (device, cf, bundle, fg) VALUES ('" + std::string(device) + "', " +
           std::to_string(cf + offset) + ", '" + bundle + "', " + std::to_string(fg) + ");";
  };
  f.sql(RequestFixture::device_row("0123456789ABCDEF0123456789ABCDEF0123", "ios") +
        RequestFixture::device_row("abcdefg\u00C4x", "ios") + RequestFixture::device_row("Mac", "mac") +
        RequestFixture::device_row("short", "ios") +
        focus("0123456789ABCDEF0123456789ABCDEF0123", 0.25, "com.a", 1) + focus("abcdefg\u00C4x", 1.0, "com.a", 0) +
        focus("Mac", 2.0, "com.m", 1) + focus("short", 3.0, "com.s", 1) +
        focus("short", 3600.0, "com.late", 1));  // at the window end: left out
  EXPECT_EQ(f.ask("/api/raw?start=2024-03-05T10:00:00Z&end=2024-03-05T11:00:00Z").body,
            R"([{"bundle":"com.a","dev":"01234567","fg":true,"ms":1709632800250},)"
            R"({"bundle":"com.a","dev":"abcdefg","fg":false,"ms":1709632801000},)"
            R"({"bundle":"com.s","dev":"short","fg":true,"ms":1709632803000}])");
}

// A history that cannot be made is not an empty history either: every read
// fails, naming the data folder and the reason.
TEST(HistoryRequests, AHistoryThatCannotBeMadeIsReported) {
  RequestFixture f;
  // A directory in place of the database file makes the open fail.
  fs::create_directories(f.data / "history.sqlite");  // a folder where the database should be
  const char* window = "?start=2024-03-05T10:00:00Z&end=2024-03-05T11:00:00Z&device=all";
  const std::string in_folder = R"({"error":"store: cannot open the history in )" + f.data.string() + ": ";
  for (const std::string& path : {std::string("/api/events") + window, std::string("/api/raw") + window,
                                 std::string("/api/status")}) {
    const Reply r = f.ask(path);
    EXPECT_EQ(r.status, 500) << path;
    EXPECT_TRUE(r.body.starts_with(in_folder)) << r.body;
  }

  // A data folder that could not be created gives the reason it was not.
  const fs::path gone = f.tmp.path() / "gone" / "data";
  KitState missing(gone, "us");
  missing.set_folder_failure(gone.parent_path().string() + ": Permission denied");
  // The store then cannot create the data folder and reports the recorded folder failure after the
  // folder's path.
  fs::remove_all(gone.parent_path());  // the resolver made it; init could not
  EXPECT_EQ(request("/api/status", KitRef(missing)),
            (Reply{500, "application/json",
                   R"({"error":"store: cannot open the history in )" + gone.string() + ": " +
                       gone.parent_path().string() + R"(: Permission denied"})"}));
  // Answering the request must not have created the missing folder.
  EXPECT_FALSE(fs::exists(gone));
}

// A history that is there but will not open is not an empty history: the
// panel's load banner must show why, and the file must stay as it was.
TEST(HistoryRequests, DamagedDatabaseIsReportedAndLeftAlone) {
  RequestFixture f;
  // 4096 bytes that are not a database, which the handlers must neither read as empty nor rewrite.
  const std::string damaged(4096, 'x');
  { std::ofstream(f.data / "history.sqlite", std::ios::binary) << damaged; }
  const Reply failed{500, "application/json",
                     R"({"error":"store: cannot open the history in )" + f.data.string() + R"(: file is not a database"})"};
  const char* window = "?start=2024-03-05T10:00:00Z&end=2024-03-05T11:00:00Z&device=all";
  EXPECT_EQ(f.ask(std::string("/api/events") + window), failed);
  EXPECT_EQ(f.ask(std::string("/api/raw") + window), failed);
  EXPECT_EQ(f.ask("/api/status"), failed);
  std::ifstream in(f.data / "history.sqlite", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
  // Opening the damaged file leaves it unchanged and leaves no write-ahead log beside it.
  EXPECT_FALSE(fs::exists(f.data / "history.sqlite-wal"));
}

TEST(HistoryRequests, FailingQueries) {
  History h;
  h.sql("DROP TABLE interval; DROP TABLE focus;");
  const char* window = "?start=2024-03-05T10:00:00Z&end=2024-03-05T11:00:00Z";
  for (const char* path : {"/api/events", "/api/raw"}) {
    const Reply r = h.ask(std::string(path) + window);
    EXPECT_EQ(r.status, 500) << path;
    EXPECT_TRUE(r.body.starts_with(R"({"error":"store: no such table: )")) << r.body;
  }
  // Unlike events and raw, status turns a failed query into null fields with a 200, because its
  // lookup only keeps a time it found.
  EXPECT_EQ(h.ask("/api/status").body, R"({"latest_ios":null,"latest_mac":null})");
}

}  // namespace
}  // namespace dwbkit
