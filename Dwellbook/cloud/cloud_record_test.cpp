/*
 * Tests buildRecord and TempFiles in a temporary folder: how numbers, blobs, icons and flags
 * become fields, that large blobs land in files only their owner can read, and that those files go
 * with their set. Each test's builds share the fixture's one TempFiles and one context.
 */
#include "Dwellbook/cloud/cloud_record.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/atomic_file.h"
#include "util/base64.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::cloud {
namespace {

namespace fs = std::filesystem;

struct CloudRecordTest : ::testing::Test {
  util::testing::TempDir tmp;
  TempFiles temp{tmp.path()};
  RecordContext context{1741348800.5, "1.2.3", "machine-A"};

  Record build(const std::string& type, std::map<std::string, LiteValue, std::less<>> fields, bool self = false) {
    // Builds a record named "r" of the given type; `self` marks it as this Mac's own.
    return buildRecord(Pending{type, "r", 1, self, std::move(fields)}, context, temp);
  }
};

TEST_F(CloudRecordTest, NumbersBecomeIntegersOrDatesAndFlagsAndNullsStayOut) {
  const double inf = std::numeric_limits<double>::infinity();
  Record r = build("Device", {{"count", 3.9},
                              {"neg", -3.9},
                              {"lastDataAt", 86400000.0},
                              {"changedAt", 1500.0},
                              {"edge", -9223372036854775808.0},
                              {"over", 9223372036854775808.0},
                              {"nan", std::nan("")},
                              {"inf", inf},
                              {"yes", true},
                              {"no", false},
                              {"none", nullptr},
                              {"device", "M"}});
  EXPECT_EQ(r.type, "Device");
  EXPECT_EQ(r.name, "r");
  // 3.9 gives 3 and -3.9 gives -3; 86400000 ms is a date of 86400 s; -2^63 is kept, while 2^63 is
  // dropped along with NaN, infinity, flags and null.
  EXPECT_EQ(r.fields, (Fields{{"count", std::int64_t{3}},
                              {"neg", std::int64_t{-3}},
                              {"lastDataAt", Date{86400}},
                              {"changedAt", Date{1.5}},
                              {"edge", std::numeric_limits<std::int64_t>::min()},
                              {"device", std::string("M")}}));
}

TEST_F(CloudRecordTest, DayBlobsUpTo900000BytesTravelInlineLargerOnesAsPrivateFiles) {
  // Exactly the limit and one byte over, to pin which side of the boundary goes to a file.
  const std::string inline_(kInlineBlobLimit, 'a');
  const std::string large(kInlineBlobLimit + 1, 'b');
  Record small = build("Day", {{"blob", util::base64_encode(inline_)}});
  EXPECT_EQ(small.fields, (Fields{{"blob", Bytes{inline_}}}));
  // An inline blob makes no temporary file.
  EXPECT_TRUE(temp.files().empty());

  Record big = build("Day", {{"blob", util::base64_encode(large)}});
  ASSERT_EQ(big.fields.size(), 1u);
  const Asset* asset = std::get_if<Asset>(&big.fields.at("blobAsset"));
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->file.parent_path(), tmp.path());
  // The uppercase UUID without braces is 36 characters.
  EXPECT_EQ(asset->file.filename().string().size(), 36u);  // a UUID
  EXPECT_EQ(util::read_file(asset->file), large);
  struct stat st {};
  ASSERT_EQ(::stat(asset->file.c_str(), &st), 0);
  // Only the owner may read or write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Text that is not base64 leaves the field out; the record still goes.
  EXPECT_TRUE(build("Day", {{"blob", "not base64!"}}).fields.empty());
  // "blob" is only a day's blob; elsewhere it is text.
  EXPECT_EQ(build("App", {{"blob", "AAAA"}}).fields, (Fields{{"blob", std::string("AAAA")}}));

  // Removing by hand deletes the file before the fixture's set goes.
  temp.removeAll();
  EXPECT_FALSE(fs::exists(asset->file));
}

TEST_F(CloudRecordTest, TempFilesGoWithTheirSetEvenWhenNotRemovedByHand) {
  fs::path file;
  {
    // Scoped to this block, so its destructor runs before the check below.
    TempFiles scoped(tmp.path());
    file = scoped.add("bytes");
    EXPECT_TRUE(fs::exists(file));
  }
  EXPECT_FALSE(fs::exists(file));
  // A folder it cannot write to still yields a path: the save then fails that record.
  TempFiles nowhere(tmp.path() / "missing");
  // open fails in a missing folder, yet add still returns a path, one that does not exist.
  EXPECT_FALSE(fs::exists(nowhere.add("bytes")));
}

TEST_F(CloudRecordTest, AppIconsAreAssetsAndOwnDeviceRecordsSayWhoWroteThem) {
  EXPECT_EQ(build("App", {{"icon", "/data/icons/x.png"}, {"name", "X"}}).fields,
            (Fields{{"icon", Asset{"/data/icons/x.png"}}, {"name", std::string("X")}}));

  EXPECT_EQ(build("Device", {{"device", "M"}}, true).fields,
            (Fields{{"device", std::string("M")},
                    {"lastWriteAt", Date{1741348800.5}},
                    {"appVersion", std::string("1.2.3")},
                    {kMachineField, std::string("machine-A")}}));
  // With both emptied, appVersion falls back to "?" and the machine field is left out.
  context.appVersion.clear();
  context.machineIdentity.clear();
  EXPECT_EQ(build("Device", {}, true).fields,
            (Fields{{"lastWriteAt", Date{1741348800.5}}, {"appVersion", std::string("?")}}));
  // A Device record not marked as self gets none of the added fields.
  EXPECT_TRUE(build("Device", {}, false).fields.empty());
}

}  // namespace
}  // namespace dwellbook::cloud
