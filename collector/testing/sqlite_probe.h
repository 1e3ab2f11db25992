// A plain second connection to a database file, for tests that look behind
// the store's back: set up old layouts, inject failures, compare contents.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace collector::store::testing {

class SqliteProbe {
 public:
  explicit SqliteProbe(const std::filesystem::path& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
    }
  }
  ~SqliteProbe() { sqlite3_close(db_); }
  SqliteProbe(const SqliteProbe&) = delete;
  SqliteProbe& operator=(const SqliteProbe&) = delete;

  sqlite3* get() const { return db_; }

  // Runs statements; a failure fails the test.
  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (err ? err : "?");
    }
    sqlite3_free(err);
  }

  // Every row of a query, each value as text: NULL, integers in decimal,
  // reals with 17 digits, texts quoted.
  std::vector<std::vector<std::string>> rows(const std::string& sql) const {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) row.push_back(value_text(stmt, i));
      out.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return out;
  }

  // The first value of the first row ("" when there is none).
  std::string one(const std::string& sql) const {
    auto r = rows(sql);
    return r.empty() || r[0].empty() ? "" : r[0][0];
  }

  // The whole database as sorted text lines: schema, then every row of every
  // table. Equal dumps mean equal contents.
  std::vector<std::string> dump() const {
    std::vector<std::string> lines;
    for (const auto& t : rows("SELECT type, name, sql FROM sqlite_master ORDER BY name")) {
      lines.push_back(t[0] + " " + t[1] + " " + t[2]);
    }
    for (const auto& t : rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
      const std::string name = t[0].substr(1, t[0].size() - 2);
      for (const auto& r : rows("SELECT * FROM \"" + name + "\"")) {
        std::string line = name;
        for (const auto& v : r) line += " | " + v;
        lines.push_back(line);
      }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

 private:
  static std::string value_text(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
      case SQLITE_NULL:
        return "NULL";
      case SQLITE_INTEGER:
        return std::to_string(sqlite3_column_int64(stmt, i));
      case SQLITE_FLOAT: {
        char buf[40];
        snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(stmt, i));
        return buf;
      }
      default: {
        // Appended: GCC 12 warns falsely on "'" + a std::string temporary
        // (-Wrestrict, GCC bug 105651).
        std::string text = "'";
        text.append(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))).push_back('\'');
        return text;
      }
    }
  }

  sqlite3* db_ = nullptr;
};

}  // namespace collector::store::testing
