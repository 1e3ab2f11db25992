#include "dwbkit/data_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "collector/testing/unprivileged.h"
#include "dwbkit/testing/offline_kit.h"
#include "util/atomic_file.h"
#include "util/testing/temp_dir.h"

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

// The file-mode mask for one scope.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

mode_t bits(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 01000;
}

// A person's history on a shared machine: everything the kit makes for its
// data folder is for the user alone, whatever the home folder and the mask
// allow; only the icon folder keeps the usual bits (its parent is closed).
TEST(DataDirPrivacy, MadeFromNothingOnlyTheUserCanReachIt) {
  util::testing::TempDir tmp;
  const ScopedUmask mask(022);
  fs::permissions(tmp.path(), fs::perms(0755));
  const fs::path home = tmp.path() / "home";
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  ScopedEnv home_env("HOME", home.string());
  ScopedEnv data_env("DWB_DATA_DIR", std::nullopt);
  const fs::path data = default_data_dir().value();

  ASSERT_TRUE(create_data_dir(data));
  testing::OfflineKit f(data);
  f.store.add_app("com.example.alpha", "Alpha", "Games");
  ASSERT_EQ(f.ask("/api/meta?ids=com.example.alpha").status, 200);  // the name cache and an icon
  ASSERT_EQ(f.ask("/api/overrides/save?map={}&groups={}").status, 200);
  ASSERT_EQ(f.ask("/api/status").status, 200);  // the history, open: with its -wal and -shm
  ASSERT_TRUE(fs::exists(data / "history.sqlite-wal"));
  ASSERT_TRUE(fs::exists(f.resolver().icon_file("com.example.alpha")));

  int folders = 0, files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    if (entry.is_directory()) {
      ++folders;
      const mode_t want = entry.path() == f.resolver().icons_dir() ? 0755 : 0700;
      EXPECT_EQ(bits(entry.path()), want) << entry.path();
    } else {
      ++files;
      EXPECT_EQ(bits(entry.path()), 0600u) << entry.path();
    }
  }
  EXPECT_EQ(folders, 4);  // Library, Application Support, the data folder, icons
  EXPECT_EQ(files, 8);  // the history with -wal and -shm, two settings files, meta.json, meta.version, an icon

  if (!collector::testing::refusals_testable()) GTEST_SKIP() << "cannot drop privileges here";
  auto other_user = collector::testing::run_unprivileged([&] {
    std::string seen;
    DIR* dir = ::opendir(data.c_str());
    seen += dir ? "listed " : "not listed ";
    if (dir) ::closedir(dir);
    const int fd = ::open((data / "history.sqlite").c_str(), O_RDONLY);
    seen += fd >= 0 ? "opened" : "not opened";
    if (fd >= 0) ::close(fd);
    return seen;
  });
  ASSERT_TRUE(other_user) << other_user.error();
  EXPECT_EQ(*other_user, "not listed not opened");
}

TEST(DataDirPrivacy, WhatAlreadyExistsKeepsItsBits) {
  util::testing::TempDir tmp;
  const ScopedUmask mask(022);
  const fs::path home = tmp.path() / "home";
  const fs::path data = home / "data";
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(data.c_str(), 0750), 0);
  { std::ofstream(data / "overrides.json") << "{}"; }
  fs::permissions(data / "overrides.json", fs::perms(0644));
  ScopedEnv home_env("HOME", home.string());

  ASSERT_TRUE(create_data_dir(data));
  EXPECT_EQ(bits(data), 0750u);
  // A settings file replaced keeps its bits; a new one is the user's alone.
  ASSERT_TRUE(util::write_file_atomically(data / "overrides.json", "{}"));
  ASSERT_TRUE(util::write_file_atomically(data / "groups.json", "{}"));
  EXPECT_EQ(bits(data / "overrides.json"), 0644u);
  EXPECT_EQ(bits(data / "groups.json"), 0600u);
  // Parents outside the home folder get the usual bits, the data folder not.
  const fs::path elsewhere = tmp.path() / "srv" / "dwell";
  ASSERT_TRUE(create_data_dir(elsewhere));
  EXPECT_EQ(bits(elsewhere.parent_path()), 0755u);
  EXPECT_EQ(bits(elsewhere), 0700u);
}

TEST(DataDirPrivacy, BelowTheHomeFolder) {
  struct Case {
    const char* path;
    bool below;
  };
  const Case cases[] = {{"/home/ada/Library", true}, {"/home/ada", false},      {"/home/ada/", false},
                        {"/home/adam/x", false},     {"/home/ada/../bob", false}, {"/home/ada/./a/../b", true},
                        {"/srv", false}};
  for (const auto& c : cases) EXPECT_EQ(is_below(c.path, "/home/ada"), c.below) << c.path;
}

}  // namespace
}  // namespace dwbkit
