// dwb-mcp as an MCP host runs it: a child process with pipes, over a
// collected history. Bad lines through the pipe, the end of input, SIGTERM
// in the middle of a call, a closed output, the default data folder, and the
// known day's figures worked out here from the uses the fixture wrote.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <thread>

#include "collector/testing/sqlite_probe.h"
#include "dwbkit/mcp/testing/history_fixture.h"
#include "dwbkit/mcp/testing/server_process.h"
#include "shared/time/clock.h"
#include "util/json.h"
#include "util/testing/temp_dir.h"

namespace dwbkit::mcp {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ServerProcess;

// The environment an MCP host gives the server, and a proxy on a closed
// port in case anything tried to reach the app store.
std::vector<std::string> host_environment(const fs::path& data, const fs::path& home,
                                          std::string_view tz = "Europe/Berlin") {
  std::vector<std::string> env = {"HOME=" + home.string(), "PATH=/usr/bin:/bin", "TZ=" + std::string(tz),
                                  "https_proxy=http://127.0.0.1:9", "http_proxy=http://127.0.0.1:9"};
  if (!data.empty()) env.push_back("DWB_DATA_DIR=" + data.string());
  // The sanitizers' options, and a clock of another day that a sweep of the
  // suite preloads (libfaketime): the server lives in the test's time.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "LD_PRELOAD", "FAKETIME",
                           "FAKETIME_NO_CACHE", "DONT_FAKE_MONOTONIC"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

// Rounded minutes as the figures read: "1h 40m", "45m", "2h".
std::string minutes_text(std::int64_t seconds) {
  const std::int64_t minutes = (seconds + 30) / 60;
  if (minutes < 60) return std::to_string(minutes) + "m";
  if (minutes % 60 == 0) return std::to_string(minutes / 60) + "h";
  return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m";
}

std::string call(int id, std::string_view tool, std::string_view arguments) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" +
         std::string(tool) + R"(","arguments":)" + std::string(arguments) + "}}\n";
}

// The text and error flag of a tools/call reply line.
std::pair<std::string, bool> tool_text(const std::string& line) {
  auto reply = util::json::parse(line);
  EXPECT_TRUE(reply.has_value()) << line;
  if (!reply) return {};
  const util::json::Value* result = reply->find("result");
  if (!result) return {line, true};
  const util::json::Value& content = result->find("content")->as_array().at(0);
  return {content.find("text")->as_string(), result->find("isError")->as_bool()};
}

class ProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new util::testing::TempDir;
    testing::FixtureOptions options;
    options.weeks = 2;
    testing::write_history_fixture(root_->path() / "fixture", options);
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  static fs::path data() { return root_->path() / "fixture" / "data"; }

  ServerProcess start(const fs::path& data_folder = data(), std::string_view tz = "Europe/Berlin") {
    return ServerProcess(DWB_MCP_PROGRAM, host_environment(data_folder, root_->path() / "no-home", tz));
  }

  // The known day's report (without its "updated" line) with `TZ` set to `tz`.
  std::string known_day_report(std::string_view tz) {
    ServerProcess server = start(data(), tz);
    server.write(call(1, "get_screen_time", R"({"date":")" + std::string(testing::kKnownDay) + R"("})"));
    server.close_input();
    const std::string text = tool_text(server.read_line(60s).value_or("")).first;
    EXPECT_EQ(server.wait(10s), 0) << server.error_output();
    return text.substr(0, text.rfind('\n'));
  }

  static util::testing::TempDir* root_;
};
util::testing::TempDir* ProgramTest::root_ = nullptr;

TEST_F(ProgramTest, BadLinesGetTheirRepliesAndTheServerGoesOn) {
  const auto fault = [](std::string_view message) {
    return R"({"error":{"code":-32700,"message":")" + std::string(message) + R"("},"id":null,"jsonrpc":"2.0"})" "\n";
  };
  const auto pong = [](int id) { return R"({"id":)" + std::to_string(id) + R"(,"jsonrpc":"2.0","result":{}})" "\n"; };
  const std::string ping1 = R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n";
  const std::string input = std::string("x\n") + ping1 +                          //
                            R"({"id":1,"method":"ping",})" "\n" +                 // trailing comma
                            R"({"id":1,"method":"ping"} x)" "\n" +                // trailing characters
                            std::string(129, '[') + std::string(129, ']') + "\n" +  // too deep
                            R"({"id":"é","method":"ping"]})" "\n" +               // a two-byte letter before the fault
                            R"({"id":1,"method":"\ud800"})" "\n" +                // a lone surrogate
                            R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n" +
                            R"({"id":2,"method":"Ping"})" "\n" +
                            R"({"id":3})" "\n" +
                            "\n" + " \t \n" +
                            R"({"id":4,"method":"ping"})" "\r\n" +
                            R"({"id":5,"method":"ping"})";  // the last line, cut off before its line feed
  const std::string expected =
      fault("expected value at line 1 column 1") + pong(1) + fault("trailing comma at line 1 column 25") +
      fault("trailing characters at line 1 column 26") + fault("recursion limit exceeded at line 1 column 129") +
      fault("expected `,` or `}` at line 1 column 27") + fault("unexpected end of hex escape at line 1 column 25") +
      R"({"error":{"code":-32601,"message":"unknown method Ping"},"id":2,"jsonrpc":"2.0"})" "\n"
      R"({"error":{"code":-32601,"message":"unknown method "},"id":3,"jsonrpc":"2.0"})" "\n" +
      pong(4) + pong(5);

  ServerProcess server = start();
  ASSERT_TRUE(server.write(input));
  server.close_input();
  EXPECT_EQ(server.read_rest(), expected);
  EXPECT_EQ(server.wait(10s), 0) << server.error_output();
}

TEST_F(ProgramTest, EndsWithinASecondOfTheLastReply) {
  ServerProcess server = start();
  ASSERT_TRUE(server.write(call(1, "get_screen_time", R"({"period":"week"})")));
  const auto reply = server.read_line(60s);
  ASSERT_TRUE(reply.has_value());
  EXPECT_FALSE(tool_text(*reply).second) << *reply;
  const auto closed = std::chrono::steady_clock::now();
  server.close_input();
  EXPECT_EQ(server.wait(10s), 0) << server.error_output();
  EXPECT_LT(std::chrono::steady_clock::now() - closed, 1s);
  EXPECT_EQ(server.read_rest(), "");
}

TEST_F(ProgramTest, KnownDayFiguresAsWorkedOutFromItsUses) {
  std::map<std::string, std::int64_t> seconds;
  std::int64_t total = 0;
  for (const testing::KnownUse& use : testing::known_day_uses()) {
    seconds[use.name] += use.seconds;
    total += use.seconds;
  }
  std::vector<std::pair<std::int64_t, std::string>> ranked;
  for (const auto& [name, s] : seconds) ranked.emplace_back(-s, name);
  std::sort(ranked.begin(), ranked.end());

  const std::string day = std::string(testing::kKnownDay);
  ServerProcess server = start();
  server.write(call(1, "get_screen_time", R"({"date":")" + day + R"("})"));
  server.write(call(2, "get_app_usage", R"({"app":" INSTA ","period":"week","date":")" + day + R"("})"));
  server.write(call(3, "get_screen_time", R"({"date":"2024-13-01"})"));
  server.close_input();

  const auto [day_text, day_error] = tool_text(server.read_line(60s).value_or(""));
  EXPECT_FALSE(day_error);
  EXPECT_NE(day_text.find(": " + minutes_text(total) + "\n"), std::string::npos) << day_text;
  std::string most_used = "Most used (" + std::to_string(ranked.size()) + " apps, top " +
                          std::to_string(ranked.size()) + "):";
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    const std::string& name = ranked[i].second;
    // GCC 12 warns falsely on "..." + a std::string temporary (-Wrestrict, GCC bug 105651).
    const std::size_t at = day_text.find(fmt::format("\n{}. {} ", i + 1, name));
    ASSERT_NE(at, std::string::npos) << name << "\n" << day_text;
    const std::string line = day_text.substr(at + 1, day_text.find('\n', at + 1) - at - 1);
    EXPECT_TRUE(line.ends_with(fmt::format(" {}", minutes_text(seconds[name])))) << line;
  }
  EXPECT_NE(day_text.find(most_used), std::string::npos) << day_text;

  const auto [app_text, app_error] = tool_text(server.read_line(60s).value_or(""));
  EXPECT_FALSE(app_error);
  EXPECT_NE(app_text.find("\nInstagram: " + minutes_text(seconds["Instagram"]) + " (rank 1 of " +
                          std::to_string(ranked.size()) + ")"),
            std::string::npos)
      << app_text;

  const auto [bad_text, bad_error] = tool_text(server.read_line(60s).value_or(""));
  EXPECT_TRUE(bad_error);
  EXPECT_EQ(bad_text, "date must be YYYY-MM-DD, got 2024-13-01");
  EXPECT_EQ(server.wait(10s), 0) << server.error_output();
}

// The count of a report's pickup line: "Pickups: 1,204 total, ..." gives 1204.
std::int64_t pickups_total(const std::string& report) {
  const std::size_t at = report.find("\nPickups: ");
  if (at == std::string::npos) return -1;
  std::string digits;
  for (std::size_t i = at + 10; i < report.size() && report[i] != ' '; ++i) {
    if (report[i] != ',') digits += report[i];
  }
  return std::stoll(digits);
}

using shared::time::Date;
using shared::time::add_days;
using shared::time::day_text;

TEST_F(ProgramTest, PickupsOfAWeekAndAMonthAreTheSumOfTheirDays) {
  ServerProcess server = start();  // Europe/Berlin: the busiest hour, 10:00 UTC, reads 12:00
  int id = 0;
  // The sum of the day reports' pickups from `first` for `days` days.
  const auto sum_of_days = [&](Date first, int days) {
    std::int64_t sum = 0;
    for (int i = 0; i < days; ++i) {
      const std::string date = day_text(add_days(first, i));
      server.write(call(++id, "get_screen_time", R"({"date":")" + date + R"("})"));
      const auto [text, is_error] = tool_text(server.read_line(60s).value_or(""));
      if (is_error) {
        EXPECT_TRUE(text.starts_with("Nothing was recorded on " + date + ": ")) << text;  // before the first record
        continue;
      }
      const std::int64_t n = pickups_total(text);
      EXPECT_GE(n, 0) << text;
      sum += n;
    }
    return sum;
  };
  const auto period = [&](std::string_view period, std::string_view date) {
    server.write(call(++id, "get_screen_time", R"({"period":")" + std::string(period) + R"(","date":")" +
                                                   std::string(date) + R"("})"));
    const auto [text, is_error] = tool_text(server.read_line(60s).value_or(""));
    EXPECT_FALSE(is_error) << text;
    return text;
  };

  const Date monday{2024, 4, 29};
  ASSERT_EQ(day_text(monday), testing::kPickupWeek);
  const std::int64_t week_days = sum_of_days(monday, 7);
  EXPECT_EQ(week_days, static_cast<std::int64_t>(testing::pickup_week_uses().size()));
  const std::string week = period("week", testing::kPickupWeek);
  EXPECT_EQ(pickups_total(week), week_days) << week;
  // Six pickups on two days; four of them in the busiest hour.
  EXPECT_NE(week.find("\nPickups: 6 total, 3 a day on average, busiest hour " +
                      std::to_string(testing::kPickupWeekBusiestUtcHour + 2) + ":00. "),
            std::string::npos)
      << week;

  const std::string month = period("month", "2024-04-10");
  EXPECT_EQ(pickups_total(month), sum_of_days(Date{2024, 4, 1}, 30)) << month;
}

// Each way a call can go wrong, after a call that went right, in one process
// that lives through them all, as a host keeps it: the exact replies.
TEST_F(ProgramTest, FailuresInOneLongRunningProcess) {
  util::testing::TempDir copy;  // a history of its own: the test breaks it midway
  fs::copy(data(), copy.path() / "data", fs::copy_options::recursive);
  ServerProcess server = start(copy.path() / "data", "UTC");
  int id = 0;
  const auto ask = [&](std::string_view arguments) {
    server.write(call(++id, "get_screen_time", arguments));
    return tool_text(server.read_line(60s).value_or(""));
  };
  const auto ok = [](const std::pair<std::string, bool>& reply, std::string_view start) {
    EXPECT_FALSE(reply.second) << reply.first;
    EXPECT_TRUE(reply.first.starts_with(start)) << reply.first;
  };
  const auto failed = [](const std::pair<std::string, bool>& reply, std::string_view text) {
    EXPECT_EQ(reply, std::pair(std::string(text), true));
  };
  // Today in UTC as the test sees it; the server's answer falls between two
  // readings, which differ only when the day changes during the call.
  const auto today = [] {
    return shared::time::Clock()
        .local(static_cast<double>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count()))
        .date;
  };

  // A day before the first record, and dates after today.
  ok(ask(R"({"period":"week","date":"2024-04-29"})"), "Screen time · iPhone · Apr 29 – May 5, 2024\n");
  const auto early = ask(R"({"date":"1900-01-01"})");
  EXPECT_TRUE(early.second);
  EXPECT_TRUE(early.first.starts_with("Nothing was recorded on 1900-01-01: the first recorded day (iPhone) is 2024-04-"))
      << early.first;
  const Date before = today();
  const std::string later = day_text(add_days(before, 4 * 365));
  const auto future = ask(R"({"period":"week","date":")" + later + R"("})");
  const auto after_today = [&](Date day) {
    return std::pair(later + " is after today (" + day_text(day) + "): nothing can be recorded for it yet.", true);
  };
  EXPECT_TRUE(future == after_today(before) || future == after_today(today())) << future.first;
  const auto mac_early = ask(R"({"device":"mac","period":"month","date":"1999-12-31"})");
  EXPECT_TRUE(mac_early.second);
  EXPECT_TRUE(mac_early.first.starts_with(
      "Nothing was recorded in the month of 1999-12-31: the first recorded day (Mac) is 2024-05-"))  // the demo's
      << mac_early.first;

  // All data: weekly bars, only those with use, and the years of the range.
  const auto all = ask(R"({"device":"all","period":"all"})");
  ok(all, "Screen time · All Devices · Apr ");
  EXPECT_NE(all.first.find(", 2024 – "), std::string::npos) << all.first;
  EXPECT_NE(all.first.find("\nBy week: "), std::string::npos) << all.first;
  EXPECT_NE(all.first.find("; Apr 29 – May 5, 2024 "), std::string::npos) << all.first;
  EXPECT_EQ(all.first.find(" 0m a day"), std::string::npos) << all.first;

  // The history turns unreadable under it: another call's figures must not come back.
  ok(ask(R"({"device":"iphone","period":"week","date":"2024-04-29"})"), "Screen time · iPhone · Apr 29");
  collector::store::testing::SqliteProbe(copy.path() / "data" / "history.sqlite")
      .exec("ALTER TABLE interval RENAME TO interval_away");
  failed(ask(R"({"device":"mac","period":"day","date":"2024-05-20"})"), "store: no such table: interval");
  failed(ask(R"({"device":"iphone","period":"week","date":"2024-04-29"})"), "store: no such table: interval");
  collector::store::testing::SqliteProbe(copy.path() / "data" / "history.sqlite")
      .exec("ALTER TABLE interval_away RENAME TO interval");
  ok(ask(R"({"device":"mac","period":"day","date":"2024-05-20"})"), "Screen time · Mac · Monday, May 20, 2024\n");

  server.close_input();
  EXPECT_EQ(server.wait(10s), 0) << server.error_output();
}

TEST_F(ProgramTest, AnEmptyOrUnopenableDataFolderSaysSo) {
  const auto first_reply = [&](const fs::path& folder) {
    ServerProcess server = start(folder);
    server.write(call(1, "get_screen_time", R"({"period":"week"})"));
    server.close_input();
    auto reply = tool_text(server.read_line(60s).value_or(""));
    EXPECT_EQ(server.wait(10s), 0) << server.error_output();
    return reply;
  };
  util::testing::TempDir empty;
  EXPECT_EQ(first_reply(empty.path() / "data"),
            std::pair(std::string("No screen time recorded yet. Open Dwellbook on this Mac first."), true));
  // A folder that cannot be created: not an empty history but the reason.
  EXPECT_EQ(first_reply("/proc/x/y"),
            std::pair(std::string("store: cannot open the history in /proc/x/y: /proc/x: No such file or directory"),
                      true));
}

TEST_F(ProgramTest, SigtermInTheMiddleOfACallLeavesTheHistoryUsable) {
  const std::string day = std::string(testing::kKnownDay);
  const std::string known_call = call(1, "get_screen_time", R"({"date":")" + day + R"("})");
  ServerProcess first = start();
  first.write(known_call);
  const std::string before = first.read_line(60s).value_or("");
  first.close_input();
  ASSERT_EQ(first.wait(10s), 0);

  for (auto delay : {0ms, 5ms, 20ms, 80ms}) {
    ServerProcess busy = start();
    busy.write(call(2, "get_screen_time", R"({"device":"all","period":"all"})"));
    std::this_thread::sleep_for(delay);
    busy.signal(SIGTERM);
    const auto status = busy.wait(10s);
    EXPECT_TRUE(status == 128 + SIGTERM || status == 0) << status.value_or(-1);
  }
  EXPECT_EQ(collector::store::testing::SqliteProbe(data() / "history.sqlite").one("PRAGMA integrity_check"), "'ok'");
  ServerProcess next = start();
  next.write(known_call);
  const std::string after = next.read_line(60s).value_or("");
  next.close_input();
  EXPECT_EQ(next.wait(10s), 0);
  // Only the "updated" line may differ between two starts.
  EXPECT_EQ(after.substr(0, after.find("Updated")), before.substr(0, before.find("Updated")));
}

TEST_F(ProgramTest, TzInThePosixFormNamesTheSameZone) {
  const std::string berlin = known_day_report("Europe/Berlin");
  EXPECT_NE(berlin.find("\nBy hour: 10:00–11:00 "), std::string::npos) << berlin;  // 08:00 UTC in summer time
  EXPECT_EQ(known_day_report(":Europe/Berlin"), berlin);
  // A zone the database does not know is UTC, as the core's clock rules say.
  const std::string utc = known_day_report("UTC");
  EXPECT_NE(utc.find("\nBy hour: 08:00–09:00 "), std::string::npos) << utc;
  EXPECT_EQ(known_day_report("Mars/Olympus"), utc);
}

TEST_F(ProgramTest, AClosedOutputNeitherStopsNorKillsIt) {
  ServerProcess server = start();
  server.close_output();
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(server.write(R"({"id":1,"method":"ping"})" "\n"));
  server.close_input();
  EXPECT_EQ(server.wait(10s), 0) << server.error_output();
}

TEST_F(ProgramTest, WithoutDwbDataDirTheFolderBelowHomeIsUsed) {
  const fs::path home = root_->path() / "plain-home";
  fs::create_directories(home);
  std::vector<std::string> env = host_environment({}, home);
  ServerProcess server(DWB_MCP_PROGRAM, env);
  server.write(call(1, "get_screen_time", "{}"));
  server.close_input();
  const auto [text, is_error] = tool_text(server.read_line(60s).value_or(""));
  EXPECT_EQ(server.wait(10s), 0) << server.error_output();
  const fs::path folder = home / "Library" / "Application Support" / "com.larkspin.dwellbook.mac";
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::exists(folder / "history.sqlite"));
  // An empty history says so rather than report zeros.
  EXPECT_TRUE(is_error) << text;
  EXPECT_EQ(text, "No screen time recorded yet. Open Dwellbook on this Mac first.");
}

}  // namespace
}  // namespace dwbkit::mcp
