// dwb-mcp as an MCP host runs it: a child process with pipes, over a
// collected history. Bad lines through the pipe, the end of input, SIGTERM
// in the middle of a call, a closed output, the default data folder, and the
// known day's figures worked out here from the uses the fixture wrote.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <thread>

#include "collector/testing/sqlite_probe.h"
#include "dwbkit/mcp/testing/history_fixture.h"
#include "dwbkit/mcp/testing/server_process.h"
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
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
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
    const std::size_t at = day_text.find("\n" + std::to_string(i + 1) + ". " + name + " ");
    ASSERT_NE(at, std::string::npos) << name << "\n" << day_text;
    const std::string line = day_text.substr(at + 1, day_text.find('\n', at + 1) - at - 1);
    EXPECT_TRUE(line.ends_with(" " + minutes_text(seconds[name]))) << line;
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
