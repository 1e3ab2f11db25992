#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>

#include "collector/store.h"
#include "util/testing/temp_dir.h"

namespace collector::store {
namespace {

// Rows of `focus` as another connection sees them.
std::int64_t focus_rows_seen_elsewhere(const std::filesystem::path& db_path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM focus", -1, &stmt, nullptr);
  std::int64_t n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return n;
}

TEST(StoreBatch, OtherConnectionsSeeTheWholeBatchOrNothing) {
  util::testing::TempDir tmp;
  const auto path = tmp.path() / "history.sqlite";
  auto store = Store::open(path);
  ASSERT_TRUE(store);
  const std::vector<focus::FocusEvent> a = {{"com.a", 10.0, true}, {"com.a", 20.0, false}};
  const std::vector<focus::FocusEvent> b = {{"com.b", 30.0, true}};

  ASSERT_TRUE(store->begin_batch());
  auto first = store->insert("P", Kind::Iphone, a);
  ASSERT_TRUE(first && *first);
  ASSERT_TRUE(store->restitch("P", **first));
  ASSERT_TRUE(store->insert("local", Kind::Mac, b));
  EXPECT_EQ(focus_rows_seen_elsewhere(path), 0);
  ASSERT_TRUE(store->end_batch());
  EXPECT_EQ(focus_rows_seen_elsewhere(path), 3);
  EXPECT_EQ(store->counts(), (Counts{3, 1}));

  // Outside a batch every call commits on its own again.
  ASSERT_TRUE(store->insert("local", Kind::Mac, std::vector<focus::FocusEvent>{{"com.c", 40.0, true}}));
  EXPECT_EQ(focus_rows_seen_elsewhere(path), 4);
  EXPECT_FALSE(store->end_batch());  // no batch open
}

// The tick's batch starts by taking the write lock: while another connection
// holds it, at once (the busy time-out is 10 s) with a busy error and no batch
// left open; the calls that follow commit alone again.
TEST(StoreBatch, BeginsAtOnceOrNotAtAllWhileAnotherConnectionHoldsTheWriteLock) {
  util::testing::TempDir tmp;
  const auto path = tmp.path() / "history.sqlite";
  auto store = Store::open(path);
  ASSERT_TRUE(store);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  const auto asked = std::chrono::steady_clock::now();
  auto begun = store->begin_batch();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
  ASSERT_FALSE(begun);
  EXPECT_TRUE(begun.error().busy()) << begun.error().code;
  EXPECT_EQ(begun.error().message, "database is locked");
  EXPECT_EQ(store->counts(), (Counts{0, 0}));  // reads go on beside the lock
  EXPECT_FALSE(store->end_batch());            // nothing was left open

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_TRUE(store->insert("local", Kind::Mac, std::vector<focus::FocusEvent>{{"com.c", 40.0, true}}));
  EXPECT_EQ(focus_rows_seen_elsewhere(path), 1);
  ASSERT_TRUE(store->begin_batch());
  // The batch holds the write lock from its start, before it writes
  // anything: the other connection cannot begin a write of its own.
  EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_BUSY);
  ASSERT_TRUE(store->end_batch());
  sqlite3_close(other);
}

}  // namespace
}  // namespace collector::store
