// One instance per data folder: the folder's lock and who it names, the
// private folder of the socket, a launch never talking to a socket another
// user owns, and a launch waiting for an instance that is ending.
#include "Dwellbook/app/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLocalServer>
#include <fstream>
#include <thread>

#include "util/atomic_file.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Outcome = DataFolderLock::Outcome;

constexpr uid_t kNobody = 65534;

mode_t modeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(DataFolderLock, OneHolderAtATimeUntilItGoes) {
  util::testing::TempDir tmp;
  std::optional<DataFolderLock> first(std::in_place);
  EXPECT_EQ(first->take(tmp.path()), Outcome::kHeld);
  DataFolderLock second;
  EXPECT_EQ(second.take(tmp.path()), Outcome::kBusy);
  EXPECT_FALSE(second.held());
  first.reset();
  EXPECT_EQ(second.take(tmp.path()), Outcome::kHeld);

  std::string why;
  DataFolderLock nowhere;
  EXPECT_EQ(nowhere.take(tmp.path() / "missing", &why), Outcome::kUnavailable);
  EXPECT_NE(why.find("missing/Dwellbook.lock"), std::string::npos) << why;
}

TEST(DataFolderLock, TheFileNamesTheHolderAndWhetherItIsEnding) {
  using Holder = DataFolderLock::Holder;
  util::testing::TempDir tmp;
  EXPECT_EQ(DataFolderLock::holder(tmp.path()), std::nullopt);  // no file
  DataFolderLock lock;
  ASSERT_EQ(lock.take(tmp.path()), Outcome::kHeld);
  EXPECT_EQ(DataFolderLock::holder(tmp.path()), (Holder{.pid = ::getpid(), .ending = false}));
  lock.markEnding();
  EXPECT_EQ(DataFolderLock::holder(tmp.path()), (Holder{.pid = ::getpid(), .ending = true}));

  // What another writer (an older version: nothing) or a write of the moment
  // leaves names nobody.
  const fs::path file = tmp.path() / DataFolderLock::kFileName;
  for (const char* text : {"", "\n", "123", "123 ending", "123\n ending\n", "-5\n", "0\n", "12x\n", "123 quitting\n",
                           "99999999999999999999\n"}) {
    ASSERT_TRUE(util::write_file_atomically(file, text));
    EXPECT_EQ(DataFolderLock::holder(tmp.path()), std::nullopt) << '"' << text << '"';
  }
  ASSERT_TRUE(util::write_file_atomically(file, "123 ending\n"));
  EXPECT_EQ(DataFolderLock::holder(tmp.path()), (Holder{.pid = 123, .ending = true}));
}

TEST(SingleInstance, AFolderHeldByAnotherInstanceIsRefusedAlsoWhenReplacing) {
  util::testing::TempDir tmp;
  DataFolderLock other;
  ASSERT_EQ(other.take(tmp.path()), Outcome::kHeld);
  // The mark an instance that has ended left (an older version holding the
  // lock now writes none) is no reason to wait for the holder.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  std::ofstream(tmp.path() / DataFolderLock::kFileName) << gone << " ending\n";
  // Nobody listens to be asked (another runtime folder, a socket that failed).
  SingleInstance launch(tmp.path(), QString::fromStdString((tmp.path() / "sock").string()));
  EXPECT_EQ(launch.claim(false), SingleInstance::Claim::kHeldElsewhere);
  EXPECT_EQ(launch.claim(true, 300ms), SingleInstance::Claim::kNotEnded);
  EXPECT_FALSE(fs::exists(tmp.path() / "sock"));  // nothing of the holder's touched, no socket made
}

TEST(SingleInstance, ARelaunchTakesOverOnceTheFolderIsLetGo) {
  util::testing::TempDir tmp;
  const QString name = QString::fromStdString((tmp.path() / "sock").string());
  auto old = std::make_unique<SingleInstance>(tmp.path(), name);
  ASSERT_EQ(old->claim(false), SingleInstance::Claim::kFirst);
  EXPECT_EQ(old->problem(), "");
  SingleInstance second(tmp.path(), name);
  EXPECT_EQ(second.claim(false), SingleInstance::Claim::kAlreadyRunning);
  old.reset();
  SingleInstance relaunched(tmp.path(), name);
  EXPECT_EQ(relaunched.claim(true, 300ms), SingleInstance::Claim::kFirst);
}

// Quitting, the instance stops listening: a launch of that moment waits for
// it to end (here past its patience) rather than handing over to it, and
// takes over once it has.
TEST(SingleInstance, ALaunchWhileTheInstanceQuitsWaitsForItToEnd) {
  util::testing::TempDir tmp;
  const fs::path socket = tmp.path() / "sock";
  auto old = std::make_unique<SingleInstance>(tmp.path(), QString::fromStdString(socket.string()));
  ASSERT_EQ(old->claim(false), SingleInstance::Claim::kFirst);
  old->leave();
  EXPECT_FALSE(fs::exists(socket));

  SingleInstance launch(tmp.path(), QString::fromStdString(socket.string()));
  EXPECT_EQ(launch.claim(false, 300ms), SingleInstance::Claim::kNotEnded);
  EXPECT_EQ(launch.holder(), (DataFolderLock::Holder{.pid = ::getpid(), .ending = true}));
  old.reset();
  EXPECT_EQ(launch.claim(false), SingleInstance::Claim::kFirst);
  EXPECT_TRUE(fs::exists(socket));
  EXPECT_EQ(launch.holder(), (DataFolderLock::Holder{.pid = ::getpid(), .ending = false}));
}

// A relaunch waits for as long as the old instance takes within its
// patience, past the two seconds a plain launch gives an instance that
// does not answer.
TEST(SingleInstance, ARelaunchWaitsForTheOldInstanceWithinItsPatience) {
  util::testing::TempDir tmp;
  auto old = std::make_unique<DataFolderLock>();
  ASSERT_EQ(old->take(tmp.path()), Outcome::kHeld);
  std::thread ending([&] {
    std::this_thread::sleep_for(3s);
    old.reset();
  });
  SingleInstance relaunched(tmp.path(), QString());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(relaunched.claim(true, 60s), SingleInstance::Claim::kFirst);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3s);
  ending.join();
}

// SIGTERM while a relaunch waits (blocked, as the program blocks it from the
// start): the wait ends at once.
TEST(SingleInstance, ARelaunchAskedToEndStopsWaiting) {
  util::testing::TempDir tmp;
  DataFolderLock old;
  ASSERT_EQ(old.take(tmp.path()), Outcome::kHeld);
  sigset_t term, before;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &term, &before), 0);
  pthread_kill(pthread_self(), SIGTERM);
  SingleInstance relaunched(tmp.path(), QString());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(relaunched.claim(true, 60s), SingleInstance::Claim::kHeldElsewhere);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  const timespec none{};
  EXPECT_EQ(sigtimedwait(&term, nullptr, &none), SIGTERM);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TEST(PrivateSocketFolder, OnlyAFolderOfThisUsersAloneIsUsed) {
  util::testing::TempDir tmp;
  const fs::path runtime = tmp.path() / "run";
  const fs::path temp = tmp.path() / "tmp";
  fs::create_directories(runtime);
  fs::create_directories(temp);
  const fs::path own = temp / ("dwellbook-" + std::to_string(::getuid()));

  ::chmod(runtime.c_str(), 0700);
  EXPECT_EQ(privateSocketFolder(runtime.c_str(), temp), runtime);
  EXPECT_FALSE(fs::exists(own));

  // A runtime folder others may enter, a relative one, or none: a folder of
  // its own in the temporary folder, made 0700.
  ::chmod(runtime.c_str(), 0755);
  for (const char* given : {runtime.c_str(), "run", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(privateSocketFolder(given, temp), own) << (given ? given : "(unset)");
    EXPECT_EQ(modeOf(own), 0700u);
  }
  // Left wider by this user: narrowed.
  ::chmod(own.c_str(), 0777);
  EXPECT_EQ(privateSocketFolder(nullptr, temp), own);
  EXPECT_EQ(modeOf(own), 0700u);
  // A link placed there instead: refused.
  fs::remove(own);
  fs::create_directory_symlink(runtime, own);
  EXPECT_FALSE(privateSocketFolder(nullptr, temp).has_value());
}

TEST(PrivateSocketFolder, AFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to hand a folder to another user";
  util::testing::TempDir tmp;
  const fs::path own = tmp.path() / ("dwellbook-" + std::to_string(::getuid()));
  fs::create_directory(own);
  ::chmod(own.c_str(), 0700);
  ASSERT_EQ(::chown(own.c_str(), kNobody, kNobody), 0);
  const auto folder = privateSocketFolder(nullptr, tmp.path());
  ASSERT_FALSE(folder.has_value());
  EXPECT_NE(folder.error().find("owned by another user"), std::string::npos) << folder.error();
}

TEST(SingleInstance, ASocketAnotherUserOwnsIsNeverAsked) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to hand a socket to another user";
  util::testing::TempDir tmp;
  const QString name = QString::fromStdString((tmp.path() / "sock").string());
  QLocalServer stranger;
  ASSERT_TRUE(stranger.listen(name));
  ASSERT_EQ(::chown((tmp.path() / "sock").c_str(), kNobody, kNobody), 0);
  SingleInstance launch(tmp.path() / "data", name);
  fs::create_directory(tmp.path() / "data");
  EXPECT_EQ(launch.claim(false), SingleInstance::Claim::kFirst);
  EXPECT_FALSE(stranger.waitForNewConnection(200));  // nobody knocked
}

TEST(SingleInstance, SocketNameOfAnEmptyDataFolderIsAnErrorNotAThrow) {
  const auto name = SingleInstance::socketName("");
  ASSERT_FALSE(name.has_value());
  EXPECT_NE(name.error().find("no absolute path"), std::string::npos);
}

}  // namespace
}  // namespace dwellbook::app
