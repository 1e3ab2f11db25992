// A first collect tick can be killed at any moment (the app quits, the machine
// goes down). Whatever it leaves, a reader opening the history beside it
// (dwb-mcp, the web server) must find no history at all or the whole schema,
// never some of the tables or a table without its columns.
//
// The tick runs in a child that kills itself with SIGKILL as its N-th SQL
// statement begins, for every N from the first statement through the end of
// the history's creation and at spaced points after it, until a run ends
// unkilled.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>

#include "collector/testing/demo_home.h"
#include "collector/testing/sqlite_probe.h"
#include "collector/testing/test_home.h"
#include "collector/testing/unprivileged.h"
#include "dwbkit/collect.h"
#include "dwbkit/kit_state.h"
#include "util/testing/temp_dir.h"

namespace dwbkit {
namespace {

namespace fs = std::filesystem;
using collector::store::testing::SqliteProbe;
using collector::testing::TestHome;

// In the child only: statements begun so far, and the one to die at (0:
// never).
long g_statements = 0;
long g_kill_at = 0;

int count_statement(unsigned, void*, void*, void*) {
  if (++g_statements == g_kill_at) ::kill(::getpid(), SIGKILL);
  return 0;
}

// Registered for every connection the child opens from then on.
int trace_connection(sqlite3* db, const char**, const struct sqlite3_api_routines*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_statement, nullptr);
  return SQLITE_OK;
}

// Runs a first tick in a child that dies as statement `kill_at` begins;
// "killed", or the number of statements a whole tick ran.
std::string tick_killed_at(long kill_at, const fs::path& data, const TestHome& home) {
  auto out = collector::testing::run_in_child([&] {
    g_kill_at = kill_at;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(trace_connection));
    auto* kit = new KitState(data, "us");  // never closed, as a killed app leaves it
    auto report = collect(*kit, home.biome());
    if (report.error || !report.stored) return "failed: " + report.to_json_text();
    return std::to_string(g_statements);
  });
  if (!out) return out.error().starts_with("child ended by signal 9") ? "killed" : out.error();
  return *out;
}

enum class Left { kNothing, kNoTable, kWholeSchema, kPart };

// What a reader finds in the history the killed tick left.
Left what_is_left(const fs::path& history, std::string& detail) {
  if (!fs::exists(history)) return Left::kNothing;
  SqliteProbe db(history);  // recovers the write-ahead log, as any reader does
  std::set<std::string> names;
  for (const auto& row : db.rows("SELECT name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'")) names.insert(row[0]);
  if (names.empty()) return Left::kNoTable;
  const std::set<std::string> whole = {"'cloud_sent'", "'device'",   "'focus'",        "'info'",
                                       "'interval'",   "'interval_end'", "'interval_long'"};
  const std::string columns = db.one("SELECT group_concat(name) FROM pragma_table_info('interval')");
  const std::string marker = db.one("SELECT value FROM info WHERE key = 'stitch'");
  if (names == whole && columns == "'device,start_us,end_us,app,source'" && marker == "2") return Left::kWholeSchema;
  detail = std::to_string(names.size()) + " objects, interval (" + columns + "), marker " + marker;
  return Left::kPart;
}

TEST(FirstTickKilled, LeavesNoHistoryNoTableOrTheWholeSchema) {
  util::testing::TempDir tmp;
  TestHome home(tmp.path() / "home");
  collector::testing::write_demo_home(home.home(), {.weeks = 1, .phones = 1, .end_unix_s = 1717200000});

  // How many statements a whole first tick runs.
  const std::string whole_run = tick_killed_at(0, tmp.path() / "probe", home);
  const long total = std::atol(whole_run.c_str());
  ASSERT_GT(total, 20) << whole_run;

  std::set<Left> seen;
  long kill_at = 1;
  for (int run = 0;; ++run) {
    ASSERT_LT(run, 1000) << "the tick never ended unkilled";
    const fs::path data = tmp.path() / ("data" + std::to_string(run));
    const std::string outcome = tick_killed_at(kill_at, data, home);
    std::string detail;
    const Left left = what_is_left(data / "history.sqlite", detail);
    EXPECT_TRUE(left != Left::kPart) << "killed at statement " << kill_at << ": " << detail;
    if (outcome != "killed") {
      EXPECT_EQ(outcome, whole_run) << "at statement " << kill_at;
      EXPECT_TRUE(left == Left::kWholeSchema) << detail;
      break;
    }
    seen.insert(left);
    fs::remove_all(data);
    // Every statement while the history is made, then ever wider steps.
    kill_at += left == Left::kWholeSchema ? std::max<long>(1, kill_at / 4) : 1;
  }
  // Kills fell both before the schema was there and after.
  EXPECT_TRUE(seen.contains(Left::kNoTable));
  EXPECT_TRUE(seen.contains(Left::kWholeSchema));
}

}  // namespace
}  // namespace dwbkit
