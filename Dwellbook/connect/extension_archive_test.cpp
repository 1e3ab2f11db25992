/*
 * Tests makeExtension end to end with an ExtensionFixture, whose sources the tests below show
 * giving version "2.3.4" and the icon bytes kIconBytes. The archive is read back with readZip to
 * check its entries, modes and contents. The private folder's mode, owner and replacement are
 * checked with stat and tempNames. Each failure code is reached by changing a single source field.
 * Every test builds its own fixture, so no test sees another's folders or archives.
 */
#include "Dwellbook/connect/extension_archive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "Dwellbook/connect/testing/extension_fixture.h"
#include "Dwellbook/connect/testing/zip_reader.h"
#include "util/atomic_file.h"
#include "util/json.h"

namespace dwellbook::connect {
namespace {

namespace fs = std::filesystem;
using testing::ExtensionFixture;

// Keeps the archive's own order, so the vector comparisons below also check the order of the
// entries, not only which entries exist.
std::vector<std::string> names(const testing::ZipArchive& zip) {
  std::vector<std::string> out;
  for (const auto& entry : zip.entries) out.push_back(entry.name);
  return out;
}

TEST(ExtensionArchive, EntriesSitAtTheTopWithTheServerExecutable) {
  ExtensionFixture fx;
  auto archive = makeExtension(fx.sources);
  ASSERT_TRUE(archive) << archive.error().description;
  EXPECT_EQ(archive->filename(), "Dwellbook.mcpb");

  auto zip = testing::readZip(*archive);
  ASSERT_TRUE(zip) << zip.error();
  // No directory entries, nothing inside a folder of the work folder's name.
  EXPECT_EQ(names(*zip), (std::vector<std::string>{"manifest.json", "icon.png", "server/dwb-mcp"}));
  for (const auto& entry : zip->entries) {
    // S_ISREG fails for a directory entry, and the header promises the archive has none.
    EXPECT_TRUE(S_ISREG(entry.mode)) << entry.name;
    if (entry.name == "server/dwb-mcp") {
      // Only the permission bits are compared, against the 0755 the header promises for the packed
      // server.
      EXPECT_EQ(entry.mode & 07777, 0755u);
    }
  }
  EXPECT_EQ(zip->read("server/dwb-mcp"), util::read_file(fx.server));
  EXPECT_EQ(zip->read("icon.png"), std::string(testing::kIconBytes));
  // A missing manifest entry is parsed as empty text instead of being dereferenced, and the ASSERT
  // below stops the test if parsing fails.
  auto manifest = util::json::parse(zip->read("manifest.json").value_or(""));
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->find("version")->as_string(), "2.3.4");
  EXPECT_EQ(manifest->find("icon")->as_string(), "icon.png");
}

TEST(ExtensionArchive, MadeInAPrivateFolderThatTheNextRunReplaces) {
  ExtensionFixture fx;
  auto first = makeExtension(fx.sources);
  ASSERT_TRUE(first) << first.error().description;
  // The archive's parent is the private folder: it sits directly under tempRoot, carries the
  // prefix, has mode 0700 and belongs to the running user, as mkdtemp makes it.
  const fs::path folder = first->parent_path();
  EXPECT_EQ(folder.parent_path(), fx.tempRoot);
  EXPECT_TRUE(folder.filename().string().starts_with("dwellbook-extension-"));
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, ::getuid());
  // The work folder is gone after a successful build; the archive stays.
  EXPECT_FALSE(fs::exists(folder / "dwellbook-extension"));

  // A work folder left by a failed run, and the earlier archive, go with
  // the next build; a folder of the same pattern that is a link stays.
  fs::create_directories(folder / "dwellbook-extension" / "server");
  // The link matches the prefix and is six characters longer ("linked" has six letters), so only
  // the lstat check in removeStalePrivateFolders keeps it, and the folder it points to, from being
  // removed.
  fs::create_directories(fx.tmp / "elsewhere");
  fs::create_directory_symlink(fx.tmp / "elsewhere", fx.tempRoot / "dwellbook-extension-linked");
  auto second = makeExtension(fx.sources);
  ASSERT_TRUE(second) << second.error().description;
  // The earlier folder goes completely, with the stale work folder and the first archive inside
  // it, while the link's target survives.
  EXPECT_NE(second->parent_path(), folder);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(fx.tmp / "elsewhere"));
  // tempNames() is sorted, and the new folder's random suffix may sort on
  // either side of "linked".
  std::vector<std::string> expected{second->parent_path().filename().string(), "dwellbook-extension-linked"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(fx.tempNames(), expected);
}

TEST(ExtensionArchive, WithoutAnIconTheManifestNamesNone) {
  ExtensionFixture fx;
  // An empty optional from iconPng and an emptied version test both fallbacks in a single build.
  fx.sources.iconPng = [] { return std::optional<std::string>(); };
  fx.sources.version.clear();
  auto archive = makeExtension(fx.sources);
  ASSERT_TRUE(archive) << archive.error().description;
  auto zip = testing::readZip(*archive);
  ASSERT_TRUE(zip) << zip.error();
  EXPECT_EQ(names(*zip), (std::vector<std::string>{"manifest.json", "server/dwb-mcp"}));
  auto manifest = util::json::parse(zip->read("manifest.json").value_or(""));
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->find("icon"), nullptr);
  EXPECT_EQ(manifest->find("version")->as_string(), "1.0.0");
}

TEST(ExtensionArchive, AMissingOrPlainServerFailsWithCodeOneAndWritesNothing) {
  ExtensionFixture fx;
  const fs::path plain = fx.tmp / "bin" / "plain";
  std::ofstream(plain) << "not a program";
  // The three cases are a path that does not exist, a regular file without execute permission, and
  // a directory. Each must fail before any private folder is made, so tempNames stays empty.
  for (const fs::path& server : {fx.tmp / "bin" / "absent", plain, fx.tmp / "bin"}) {
    fx.sources.server = server;
    EXPECT_EQ(makeExtension(fx.sources), std::unexpected(ConnectError{1, kNoServerText})) << server;
    EXPECT_TRUE(fx.tempNames().empty()) << server;
  }
}

TEST(ExtensionArchive, ZipToolFailures) {
  ExtensionFixture fx;
  // The script exits with status 12, yet the error carries code 2 and the fixed text, not the
  // status.
  fx.sources.zipTool = fx.script("bin/zip-fails", "exit 12");
  EXPECT_EQ(makeExtension(fx.sources), std::unexpected(ConnectError{2, kZipFailedText}));

  // One that cannot be started passes on the system's reason.
  fx.sources.zipTool = fx.tmp / "bin" / "no-zip-here";
  auto archive = makeExtension(fx.sources);
  ASSERT_FALSE(archive);
  // Code 0 carries the system's message. Only the ENOENT text is looked for, because the
  // description also holds more than that reason.
  EXPECT_EQ(archive.error().code, 0);
  EXPECT_NE(archive.error().description.find("No such file or directory"), std::string::npos)
      << archive.error().description;
}

}  // namespace
}  // namespace dwellbook::connect
