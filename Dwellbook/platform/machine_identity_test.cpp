/*
 * Checks the identity's shape (64 lower-case hex digits, with the machine id not embedded in it).
 * Also checks that machineIdentity reads and trims the id file, and that changing the machine id,
 * the user or the folder changes the identity, while other spellings of one folder do not. All
 * files live in a temporary directory.
 */
#include "Dwellbook/platform/machine_identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "util/atomic_file.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::platform {
namespace {

namespace fs = std::filesystem;

TEST(MachineIdentityTest, StableHexDigestThatDoesNotShowTheMachineId) {
  util::testing::TempDir tmp;
  const std::string id = "4c2b8a0e9d3f4f6b8a1c2d3e4f5a6b7c";
  ASSERT_TRUE(util::write_file_atomically(tmp / "a", id + "\n"));
  ASSERT_TRUE(util::write_file_atomically(tmp / "b", "  " + id));
  // A file of white space trims to an empty id, which gives the same empty identity as a missing
  // file.
  ASSERT_TRUE(util::write_file_atomically(tmp / "blank", " \n"));
  // The data folder is never created; the identity still comes from its absolute path.
  const fs::path data = tmp / "data";

  const std::string a = machineIdentity(data, tmp / "a");
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The digest must not contain the raw id as a substring.
  EXPECT_EQ(a.find(id), std::string::npos);
  EXPECT_EQ(a, installationIdentity(id, static_cast<std::uint32_t>(::getuid()), data));
  EXPECT_EQ(machineIdentity(data, tmp / "b"), a);  // white space is not part of the id
  EXPECT_EQ(machineIdentity(data, tmp / "blank"), "");
  EXPECT_EQ(machineIdentity(data, tmp / "missing"), "");
}

// Another machine, another user, another data folder: another installation.
// The same folder named another way is the same one.
TEST(MachineIdentityTest, TellsInstallationsApartByMachineUserAndDataFolder) {
  util::testing::TempDir tmp;
  fs::create_directories(tmp / "home" / "data");
  // `link` points at `home`, so `link/data` names the same folder as `home/data`.
  fs::create_directory_symlink(tmp / "home", tmp / "link");
  const std::string id = "4c2b8a0e9d3f4f6b8a1c2d3e4f5a6b7c";
  const fs::path data = tmp / "home" / "data";
  const std::string one = installationIdentity(id, 1000, data);

  // Four distinct entries in the set mean each change gave another identity.
  const std::set<std::string> others = {
      one,
      installationIdentity("9f1e2d3c4b5a69788796a5b4c3d2e1f0", 1000, data),
      installationIdentity(id, 1001, data),
      installationIdentity(id, 1000, tmp / "home" / "data2"),
  };
  EXPECT_EQ(others.size(), 4u);
  EXPECT_EQ(installationIdentity(id, 1000, tmp / "link" / "data"), one);
  // folderKey normalises away the "." component and the trailing separator.
  EXPECT_EQ(installationIdentity(id, 1000, tmp / "home" / "." / "data" / ""), one);
}

}  // namespace
}  // namespace dwellbook::platform
