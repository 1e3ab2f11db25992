#include "util/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "util/testing/file_names.h"
#include "util/testing/temp_dir.h"

namespace util {
namespace {

namespace fs = std::filesystem;

unsigned mode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// A peer of a shared folder may plant a link under the name the old writer
// used for its temporary file, or in place of the file itself: neither may
// carry the write outside.
TEST(AtomicFileTest, PlantedLinksNeverRedirectTheWrite) {
  testing::TempDir tmp;
  const fs::path outside = tmp / "outside";
  const fs::path folder = tmp / "folder";
  fs::create_directories(folder);
  ASSERT_TRUE(write_file_atomically(outside, "precious"));
  fs::create_symlink(outside, folder / "overrides.json.tmp");
  fs::create_symlink(outside, folder / "groups.json");

  ASSERT_TRUE(write_file_atomically(folder / "overrides.json", "record text"));
  ASSERT_TRUE(write_file_atomically(folder / "groups.json", "groups"));

  EXPECT_EQ(read_file(outside).value(), "precious");
  EXPECT_EQ(mode(outside), 0600u);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "overrides.json")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "groups.json")));
  EXPECT_EQ(read_file(folder / "overrides.json").value(), "record text");
  EXPECT_EQ(mode(folder / "groups.json"), 0600u);  // not the bits of the link's target
  // Nothing is left beside the files but the planted link.
  EXPECT_EQ(util::testing::file_names(folder), (std::set<std::string>{"groups.json", "overrides.json", "overrides.json.tmp"}));
}

// Work in an open folder stays in that folder when its path is swapped for
// a link elsewhere meanwhile.
TEST(AtomicFileTest, WritesAndReadsAtAnOpenFolderStayInIt) {
  testing::TempDir tmp;
  fs::create_directories(tmp / "folder");
  fs::create_directories(tmp / "elsewhere");
  const int dir = ::open((tmp / "folder").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  fs::rename(tmp / "folder", tmp / "moved");
  fs::create_directory_symlink(tmp / "elsewhere", tmp / "folder");

  ASSERT_TRUE(write_file_atomically_at(dir, "record.json", "text"));
  EXPECT_EQ(read_regular_file_at(dir, "record.json", 100, Links::kRefuse).value(), "text");
  EXPECT_EQ(util::testing::file_names(tmp / "moved"), std::set<std::string>{"record.json"});
  EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
  EXPECT_EQ(read_regular_file_at(dir, "missing", 100).error(), "missing: No such file or directory");
  ::close(dir);
}

TEST(AtomicFileTest, TemporaryNamesAreKnownByTheWritersPatternOnly) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"a.json.0123456789abcdef.tmp", "a.json"},
      {"day_M.blobAsset.asset.fedcba9876543210.tmp", "day_M.blobAsset.asset"},
      {"a.json.tmp", std::nullopt},
      {".0123456789abcdef.tmp", std::nullopt},
      {"a.json.0123456789ABCDEF.tmp", std::nullopt},
      {"a.json.0123456789abcdeg.tmp", std::nullopt},
      {"a.json-0123456789abcdef.tmp", std::nullopt},
      {"a.json.0123456789abcdef.tmp2", std::nullopt},
      {"a.json.123456789abcdef.tmp", std::nullopt},
  };
  for (const auto& [name, target] : cases) EXPECT_EQ(temporary_target(name), target) << name;
}

TEST(AtomicFileTest, NewFilesAreTheOwnersAloneAndReplacedOnesKeepTheirBits) {
  testing::TempDir tmp;
  ASSERT_TRUE(write_file_atomically(tmp / "new", "a"));
  EXPECT_EQ(mode(tmp / "new"), 0600u);
  ASSERT_TRUE(write_file_atomically(tmp / "shared", "a"));
  fs::permissions(tmp / "shared", static_cast<fs::perms>(0644));
  ASSERT_TRUE(write_file_atomically(tmp / "shared", "b"));
  EXPECT_EQ(mode(tmp / "shared"), 0644u);
  EXPECT_EQ(read_file(tmp / "shared").value(), "b");

  // A failed write (no such folder) names the path and leaves nothing.
  auto failed = write_file_atomically(tmp / "missing" / "x", "a");
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find((tmp / "missing").string()), std::string::npos) << failed.error();
  EXPECT_EQ(util::testing::file_names(tmp.path()), (std::set<std::string>{"new", "shared"}));
}

TEST(AtomicFileTest, BoundedReadsTakeRegularFilesOnly) {
  testing::TempDir tmp;
  ASSERT_TRUE(write_file_atomically(tmp / "small", "12345"));
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
  fs::create_symlink(tmp / "small", tmp / "link");
  fs::create_symlink("/dev/zero", tmp / "zero");
  fs::create_directory(tmp / "dir");

  struct Case {
    const char* file;
    std::size_t max;
    Links links;
    const char* want;  // the contents, or the end of the error
  } cases[] = {
      {"small", 5, Links::kRefuse, "12345"},
      {"small", 4, Links::kRefuse, ": larger than 4 bytes"},
      {"link", 5, Links::kFollow, "12345"},
      {"link", 5, Links::kRefuse, ": a symbolic link"},
      {"zero", 1 << 20, Links::kRefuse, ": a symbolic link"},
      {"zero", 1 << 20, Links::kFollow, ": not a regular file"},
      {"fifo", 1 << 20, Links::kRefuse, ": not a regular file"},  // at once, with no writer
      {"dir", 1 << 20, Links::kRefuse, ": not a regular file"},
      {"missing", 1 << 20, Links::kRefuse, ": No such file or directory"},
  };
  for (const Case& c : cases) {
    auto read = read_regular_file(tmp / c.file, c.max, c.links);
    const std::string got = read ? *read : read.error();
    EXPECT_TRUE(got == c.want || (!read && got == (tmp / c.file).string() + c.want)) << c.file << ": " << got;
  }
}

// /proc files say they are empty and are not: the limit holds while reading.
TEST(AtomicFileTest, AFileLargerThanItsSizeSaysIsCutOffAtTheLimit) {
  auto read = read_regular_file("/proc/self/maps", 16, Links::kRefuse);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "/proc/self/maps: larger than 16 bytes");
}

}  // namespace
}  // namespace util
