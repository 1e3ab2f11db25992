#include "dwbkit/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace dwbkit {
namespace {

namespace fs = std::filesystem;

// Sets (or unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultDataDir, FromTheVariableElseBelowHome) {
  const std::string below = std::string(kDataFolderBelowHome);
  struct Case {
    std::optional<std::string> data_dir;
    std::optional<std::string> home;
    std::string want;
  };
  const Case cases[] = {
      {"/srv/dwell", "/home/ada", "/srv/dwell"},
      {"", "/home/ada", ""},  // set but empty: used as it is
      {std::nullopt, "/home/ada", "/home/ada/" + below},
      {std::nullopt, "/home/ada/", "/home/ada/" + below},
      {std::nullopt, std::nullopt, below},
  };
  for (const auto& c : cases) {
    ScopedEnv data_dir("DWB_DATA_DIR", c.data_dir);
    ScopedEnv home("HOME", c.home);
    auto got = default_data_dir();
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->string(), c.want) << c.data_dir.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

}  // namespace
}  // namespace dwbkit
