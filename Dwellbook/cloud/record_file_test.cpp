/*
 * Checks that a record of every field kind survives write and read. It checks that file names stay
 * distinct, reversible and free of dots except the one of ".json". It also checks that damaged
 * files fail while bad fields inside a good file are dropped.
 */
#include "Dwellbook/cloud/record_file.h"

#include <gtest/gtest.h>

#include <set>

namespace dwellbook::cloud::recordfile {
namespace {

TEST(RecordFileTest, EveryFieldKindReadsBackAsWritten) {
  // The blob is built with an explicit length of 7, since a C string would end at its NUL byte. It
  // also holds 0xFF to cover bytes above ASCII.
  const Record record{"Day",
                      "day_M_2025-03-01",
                      {{"blob", Bytes{std::string("\x00\xff\x10 raw", 7)}},
                       {"count", std::int64_t{-12}},
                       {"day", std::string("2025-03-01")},
                       {"lastWriteAt", Date{1741348800.5}},
                       {"blobAsset", Asset{"/elsewhere/tmp/0C6F3B1A"}}}};
  auto back = read(write(record), "/zone");
  ASSERT_TRUE(back) << back.error();
  Record want = record;
  // An asset is stored by its file's name and found again in the zone.
  want.fields["blobAsset"] = Asset{"/zone/0C6F3B1A"};
  EXPECT_EQ(*back, want);
}

TEST(RecordFileTest, FileNamesAreDistinctPlainAndReversible) {
  const std::string names[] = {"day_3B5E8F21-7C4D_2025-03-01", "app_com.apple.Safari", "a/../b", "q\"uote\\",
                               "..", "%41", "day_M_2025-03-01.json", "\xc3\xa9t\xc3\xa9"};
  std::set<std::string> files;
  for (const auto& name : names) {
    const std::string file = fileName(name);
    EXPECT_EQ(file.find('/'), std::string::npos) << file;
    EXPECT_EQ(file.find('.'), file.size() - 5) << file;  // only the one of ".json"
    EXPECT_EQ(recordName(file), name);
    files.insert(file);
  }
  EXPECT_EQ(files.size(), std::size(names));
  EXPECT_EQ(fileName("day_3B5E8F21-7C4D_2025-03-01"), "day_3B5E8F21-7C4D_2025-03-01.json");
  EXPECT_EQ(assetFileName("app_x.y", "icon"), "app_x%2Ey.icon.asset");

  // Names encode() cannot have written are not records.
  for (const char* other : {"x.json.tmp", "a.b.json", ".json", "%2f.json", "%41.json", "%4.json", "x.icon.asset"}) {
    // Each of these has a form encode never writes: a trailing ".tmp", a stray dot, an empty name,
    // lowercase hex, an escaped plain byte, a short escape, or an asset's name.
    EXPECT_EQ(recordName(other), std::nullopt) << other;
  }
}

TEST(RecordFileTest, DamagedFilesFailAndBadFieldsAreLeftOut) {
  // Each of these lacks a JSON object with string "type", string "name" and object "fields".
  for (const char* bad : {"", "not json", "[1,2]", R"({"name":"x","fields":{}})", R"({"type":"Day","name":"x"})",
                          R"({"type":"Day","name":7,"fields":{}})", R"({"type":"Day","name":"x","fields":[]})"}) {
    EXPECT_FALSE(read(bad, "/zone")) << bad;
  }
  // Every field except "ok" is bad in its own way: an asset outside the zone, bad base64, an int
  // out of range or fractional, an unknown kind, two keys, or no object. "v":9 does not fail the
  // file.
  auto record = read(R"({"type":"Day","name":"x","v":9,"fields":{
      "up":{"asset":"../outside"},"abs":{"asset":"/etc/passwd"},"dot":{"asset":".."},"empty":{"asset":""},
      "b64":{"bytes":"not base64!"},"big":{"int":1e300},"frac":{"int":1.5},"later":{"vector":[1]},
      "two":{"text":"a","int":1},"bare":"text","ok":{"asset":"x.icon.asset"}}})",
                     "/zone");
  ASSERT_TRUE(record) << record.error();
  // Only "ok" survives, resolved inside the zone.
  EXPECT_EQ(record->fields, (Fields{{"ok", Asset{"/zone/x.icon.asset"}}}));
}

}  // namespace
}  // namespace dwellbook::cloud::recordfile
