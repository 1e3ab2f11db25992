#include "Dwellbook/platform/machine_identity.h"

#include <gtest/gtest.h>

#include "util/atomic_file.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::platform {
namespace {

TEST(MachineIdentityTest, StableHexDigestThatDoesNotShowTheMachineId) {
  util::testing::TempDir tmp;
  const std::string id = "4c2b8a0e9d3f4f6b8a1c2d3e4f5a6b7c";
  ASSERT_TRUE(util::write_file_atomically(tmp / "a", id + "\n"));
  ASSERT_TRUE(util::write_file_atomically(tmp / "b", "  " + id));
  ASSERT_TRUE(util::write_file_atomically(tmp / "c", "9f1e2d3c4b5a69788796a5b4c3d2e1f0\n"));
  ASSERT_TRUE(util::write_file_atomically(tmp / "blank", " \n"));

  const std::string a = machineIdentity(tmp / "a");
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(a.find(id), std::string::npos);
  EXPECT_EQ(machineIdentity(tmp / "b"), a);  // white space is not part of the id
  EXPECT_NE(machineIdentity(tmp / "c"), a);
  EXPECT_EQ(machineIdentity(tmp / "blank"), "");
  EXPECT_EQ(machineIdentity(tmp / "missing"), "");
}

}  // namespace
}  // namespace dwellbook::platform
