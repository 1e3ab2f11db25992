// Two Macs share one record folder, each a real kit in its own process (the
// kit is one per process) over usage streams of its own: A has four weeks,
// B one. A uploads; B reads A's earlier days into its history and uploads
// under an id of its own; A, launched again, keeps its history; and A
// reinstalled on the same machine takes its old id back with its days. Two
// data folders on one machine are two installations; and a folder that a
// hostile or clumsy peer filled with FIFOs, links and cut-off files neither
// hangs a launch nor loses a day without saying so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <ctime>
#include <map>

#include "Dwellbook/cloud/record_file.h"
#include "collector/testing/demo_home.h"
#include "collector/testing/sqlite_probe.h"
#include "dwbkit/testing/held_history.h"
#include "util/atomic_file.h"
#include "util/json.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::cloud {
namespace {

namespace fs = std::filesystem;
using util::json::Value;

struct Mac {
  fs::path root;
  fs::path home() const { return root / "home"; }
  fs::path data() const { return root / "data"; }
  fs::path history() const { return data() / "history.sqlite"; }
};

Mac makeMac(const fs::path& root, int weeks, const std::string& machineId, std::int64_t now) {
  Mac mac{root};
  collector::testing::write_demo_home(mac.home(), {.weeks = weeks, .phones = 1, .end_unix_s = now});
  EXPECT_TRUE(util::write_file_atomically(root / "machine-id", machineId + "\n"));
  return mac;
}

// One launch: the tick, then one round. Returns the driver's summary.
Value launch(const Mac& mac, const fs::path& records, const std::string& settings = "settings.ini") {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", QString::fromStdString(mac.home().string()));
  // App lookups must not leave the machine: every proxied request is refused.
  for (const char* proxy : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) env.insert(proxy, "http://127.0.0.1:9");
  env.remove("no_proxy");
  env.remove("NO_PROXY");
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(DWB_CLOUD_SYNC, {"--data", QString::fromStdString(mac.data().string()), "--records",
                                 QString::fromStdString(records.string()), "--settings",
                                 QString::fromStdString((mac.root / settings).string()), "--machine-id",
                                 QString::fromStdString((mac.root / "machine-id").string())});
  EXPECT_TRUE(process.waitForFinished(240000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  auto summary = util::json::parse(process.readAllStandardOutput().toStdString());
  EXPECT_TRUE(summary) << "the driver printed no summary";
  return summary ? *summary : Value();
}

std::string text(const Value& v, std::string_view key) {
  const Value* found = v.find(key);
  return found != nullptr && found->is_string() ? found->as_string() : "";
}

bool logged(const Value& summary, std::string_view prefix) {
  const Value* log = summary.find("log");
  if (log == nullptr || !log->is_array()) return false;
  for (const Value& line : log->as_array()) {
    if (line.is_string() && line.as_string().starts_with(prefix)) return true;
  }
  return false;
}

// The record files of one device's days, by name, with their text.
std::map<std::string, std::string> dayFiles(const fs::path& zone, const std::string& device) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(zone)) {
    auto name = recordfile::recordName(entry.path().filename().string());
    if (name && name->starts_with("day_" + device + "_")) out[*name] = util::read_file(entry.path()).value_or("");
  }
  return out;
}

// (collected, restored) interval counts of this Mac's own device.
std::pair<int, int> ownIntervals(const Mac& mac) {
  collector::store::testing::SqliteProbe db(mac.history());
  return {std::stoi(db.one("SELECT count(*) FROM interval WHERE device = 'local' AND source = 0")),
          std::stoi(db.one("SELECT count(*) FROM interval WHERE device = 'local' AND source = 1"))};
}

// One record folder, shared by the machines of a test.
struct CloudSyncEndToEnd : ::testing::Test {
  util::testing::TempDir tmp;
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  const fs::path records = tmp / "records";
  const fs::path zone = records / "History";

  CloudSyncEndToEnd() { fs::create_directories(records); }

  // A Mac of two weeks after a first launch that uploaded its history.
  struct Uploaded {
    Mac mac;
    std::string id;                           // its Mac id
    std::map<std::string, std::string> days;  // its day files
  };
  Uploaded uploaded(const std::string& machineId) {
    Mac mac = makeMac(tmp / "a", 2, machineId, now);
    const Value first = launch(mac, records);
    EXPECT_TRUE(text(first, "status").starts_with("iCloud: up to date (")) << util::json::write(first);
    std::string id = text(first, "macID");
    auto days = dayFiles(zone, id);
    return {std::move(mac), std::move(id), std::move(days)};
  }
};

TEST_F(CloudSyncEndToEnd, TwoMacsShareOneRecordFolderAndBothHistoriesSurvive) {
  const Mac a = makeMac(tmp / "a", 4, "a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0", now);
  const Mac b = makeMac(tmp / "b", 1, "b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1", now);

  // A, first launch: nothing to restore, everything uploaded.
  const Value a1 = launch(a, records);
  ASSERT_TRUE(text(a1, "status").starts_with("iCloud: up to date (")) << util::json::write(a1);
  EXPECT_TRUE(logged(a1, "cloud restore: read 0 days, 0 Macs"));
  const std::string idA = text(a1, "macID");
  ASSERT_EQ(idA.size(), 36u);
  const auto daysOfA = dayFiles(zone, idA);
  EXPECT_GT(daysOfA.size(), 7u);  // more than B has
  const auto historyOfA = ownIntervals(a);
  EXPECT_GT(historyOfA.first, 0);
  EXPECT_EQ(historyOfA.second, 0);

  // B: restores A's days before its own first one, under its own "local".
  const Value b1 = launch(b, records);
  ASSERT_TRUE(text(b1, "status").starts_with("iCloud: up to date (")) << util::json::write(b1);
  EXPECT_TRUE(logged(b1, "cloud restore: read ")) << util::json::write(b1);
  EXPECT_EQ(b1.find("onRestore")->as_int64(), 1) << util::json::write(b1);
  const std::string idB = text(b1, "macID");
  ASSERT_EQ(idB.size(), 36u);
  EXPECT_NE(idB, idA);  // another machine never takes A's id
  const auto [collectedB, restoredB] = ownIntervals(b);
  EXPECT_GT(collectedB, 0);
  EXPECT_GT(restoredB, 0);
  {
    collector::store::testing::SqliteProbe db(b.history());
    EXPECT_LT(std::stoll(db.one("SELECT min(start_us) FROM interval WHERE device = 'local' AND source = 1")),
              std::stoll(db.one("SELECT min(start_us) FROM interval WHERE device = 'local' AND source = 0")));
  }
  // A's records are untouched; B's days sit beside them.
  EXPECT_EQ(dayFiles(zone, idA), daysOfA);
  EXPECT_FALSE(dayFiles(zone, idB).empty());

  // A again: B's days are all after A's first one, so A's history stays as it was.
  const Value a2 = launch(a, records);
  ASSERT_TRUE(text(a2, "status").starts_with("iCloud: up to date (")) << util::json::write(a2);
  EXPECT_EQ(text(a2, "macID"), idA);
  EXPECT_EQ(a2.find("onRestore")->as_int64(), 0);
  EXPECT_EQ(ownIntervals(a), historyOfA);
  EXPECT_EQ(dayFiles(zone, idA).size(), daysOfA.size());

  // A reinstalled on the same machine: its data folder emptied, its settings
  // gone, a week of streams left; it takes its old id back with its days.
  fs::remove_all(a.root);
  const Mac again = makeMac(tmp / "a", 1, "a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0", now);
  const Value a3 = launch(again, records);
  ASSERT_TRUE(text(a3, "status").starts_with("iCloud: up to date (")) << util::json::write(a3);
  EXPECT_EQ(text(a3, "macID"), idA);
  EXPECT_EQ(a3.find("onRestore")->as_int64(), 1);
  EXPECT_GT(ownIntervals(again).second, 0);
}

// Two users of one machine, or one user's two data folders: each is an
// installation of its own and never writes under the other's id.
TEST_F(CloudSyncEndToEnd, TwoDataFoldersOnOneMachineBothSurviveWhole) {
  const std::string machine = "c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2";
  const Mac a = makeMac(tmp / "a", 4, machine, now);
  const Mac b = makeMac(tmp / "b", 1, machine, now);

  const Value a1 = launch(a, records);
  ASSERT_TRUE(text(a1, "status").starts_with("iCloud: up to date (")) << util::json::write(a1);
  const std::string idA = text(a1, "macID");
  const auto daysOfA = dayFiles(zone, idA);
  const auto historyOfA = ownIntervals(a);

  const Value b1 = launch(b, records);
  ASSERT_TRUE(text(b1, "status").starts_with("iCloud: up to date (")) << util::json::write(b1);
  const std::string idB = text(b1, "macID");
  EXPECT_NE(idB, idA);
  EXPECT_EQ(dayFiles(zone, idA), daysOfA);
  const auto daysOfB = dayFiles(zone, idB);
  EXPECT_FALSE(daysOfB.empty());

  const Value a2 = launch(a, records);
  EXPECT_EQ(text(a2, "macID"), idA);
  EXPECT_EQ(ownIntervals(a), historyOfA);
  EXPECT_EQ(dayFiles(zone, idA), daysOfA);
  EXPECT_EQ(dayFiles(zone, idB), daysOfB);
}

// What a peer may sync into the record folder: FIFOs and links among the
// record files, a link planted under a temporary name, one of this machine's
// records cut off, another deleted and a third blocked by a folder, a day of
// a phone whose device id is too long to name a file, and a temporary file
// left by a writer killed an hour ago. The launch ends, says which days it
// could not restore and which record it could not save and why, writes
// nothing outside, writes its other records again, and clears the stale
// temporary file; once the folder is gone, it is up to date.
TEST_F(CloudSyncEndToEnd, HostileRecordFolderNeitherHangsNorLosesQuietly) {
  const auto [a, idA, daysOfA] = uploaded("d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3");
  ASSERT_GT(daysOfA.size(), 2u);

  const std::string cut = daysOfA.begin()->first;
  const std::string gone = std::next(daysOfA.begin())->first;
  const std::string blocked = std::next(daysOfA.begin(), 2)->first;
  std::string phoneDay = daysOfA.at(gone);
  const std::pair<std::string, std::string> phoneFields[] = {
      {"{\"text\":\"" + idA + "\"}", "{\"text\":\"" + std::string(250, 'P') + "\"}"},
      {"{\"text\":\"mac\"}", "{\"text\":\"ios\"}"}};
  for (const auto& [from, to] : phoneFields) {
    const std::size_t at = phoneDay.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    phoneDay.replace(at, from.size(), to);
  }
  ASSERT_TRUE(util::write_file_atomically(zone / "day_PHONE.json", phoneDay));
  fs::resize_file(zone / recordfile::fileName(cut), 30);
  fs::remove(zone / recordfile::fileName(gone));
  fs::remove(zone / recordfile::fileName(blocked));
  fs::create_directory(zone / recordfile::fileName(blocked));
  const std::string stale = recordfile::fileName(gone) + ".0123456789abcdef.tmp";
  const std::string fresh = recordfile::fileName(cut) + ".fedcba9876543210.tmp";
  for (const std::string& name : {stale, fresh}) ASSERT_TRUE(util::write_file_atomically(zone / name, "{\"fie"));
  fs::last_write_time(zone / stale, fs::last_write_time(zone / stale) - std::chrono::hours(1));
  ASSERT_EQ(::mkfifo((zone / "day_PEER_2020-01-01.json").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", zone / "day_PEER_2020-01-02.json");
  ASSERT_TRUE(util::write_file_atomically(tmp / "outside", "precious"));
  fs::create_symlink(tmp / "outside", zone / (recordfile::fileName(gone) + ".tmp"));
  fs::create_symlink(tmp / "outside", zone / (recordfile::fileName(cut) + ".tmp"));

  const Value a2 = launch(a, records);
  EXPECT_TRUE(text(a2, "status").starts_with("iCloud: 1 record could not be saved (")) << util::json::write(a2);
  EXPECT_TRUE(text(a2, "status").ends_with(": Is a directory; 5 days could not be restored")) << util::json::write(a2);
  EXPECT_TRUE(logged(a2, "cloud restore: skipped \"day_PEER_2020-01-01\": ")) << util::json::write(a2);
  EXPECT_TRUE(logged(a2, "cloud restore: skipped \"day_PEER_2020-01-02\": ")) << util::json::write(a2);
  EXPECT_TRUE(logged(a2, "cloud restore: skipped \"" + cut + "\": ")) << util::json::write(a2);
  EXPECT_TRUE(logged(a2, "cloud restore: skipped \"day_PHONE\": a device id of 250 bytes makes record file names"))
      << util::json::write(a2);
  EXPECT_TRUE(logged(a2, "cloud: " + blocked + ": Is a directory")) << util::json::write(a2);
  EXPECT_EQ(util::read_file(tmp / "outside").value(), "precious");
  auto expected = daysOfA;
  expected[blocked] = "";  // a folder reads as nothing
  EXPECT_EQ(dayFiles(zone, idA), expected);  // the cut-off and the deleted day written again
  EXPECT_FALSE(fs::exists(zone / stale));
  EXPECT_TRUE(fs::exists(zone / fresh));  // a write that may still be under way

  fs::remove(zone / recordfile::fileName(blocked));
  const Value a3 = launch(a, records);
  EXPECT_TRUE(text(a3, "status").starts_with("iCloud: up to date (")) << util::json::write(a3);
  EXPECT_TRUE(text(a3, "status").ends_with("); 3 days could not be restored")) << util::json::write(a3);
  EXPECT_EQ(dayFiles(zone, idA), daysOfA);
}

// The record folder may be a link the user made; History inside it never:
// a launch that finds a link there reads and writes nothing through it and
// says so.
TEST_F(CloudSyncEndToEnd, HistoryThatIsALinkIsRefusedInARecordFolderThatIsOne) {
  const Mac a = makeMac(tmp / "a", 1, "e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4e4", now);
  fs::create_directory_symlink(records, tmp / "records-link");
  const Value a1 = launch(a, tmp / "records-link");
  ASSERT_TRUE(text(a1, "status").starts_with("iCloud: up to date (")) << util::json::write(a1);
  EXPECT_FALSE(dayFiles(zone, text(a1, "macID")).empty());

  const fs::path elsewhere = tmp / "elsewhere";
  fs::create_directories(elsewhere);
  fs::rename(zone, tmp / "history-aside");
  fs::create_directory_symlink(elsewhere, zone);
  const Value a2 = launch(a, tmp / "records-link");
  EXPECT_EQ(text(a2, "status"), "iCloud: not syncing, History is a link") << util::json::write(a2);
  EXPECT_TRUE(logged(a2, "cloud: " + (tmp / "records-link" / "History").string() +
                             ": a symbolic link; nothing is read or written through it"))
      << util::json::write(a2);
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// Another program holds the history's write lock during a round (a `sqlite3`
// shell inside "BEGIN EXCLUSIVE"): the first page is saved, but the history
// cannot note it, so the round ends there and says so rather than saving
// that page again and again; once the history is let go, the next launch
// saves and notes everything.
TEST_F(CloudSyncEndToEnd, RoundOverAHeldHistoryStopsAtItsFirstPageAndSaysSo) {
  const Mac a = makeMac(tmp / "a", 8, "f5f5f5f5f5f5f5f5f5f5f5f5f5f5f5f5", now);
  const auto recordFiles = [this] {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(zone)) n += entry.path().extension() == ".json";
    return n;
  };
  // A first launch collects the history; History as a link keeps its round
  // from uploading anything.
  fs::create_directories(tmp / "elsewhere");
  fs::create_directory_symlink(tmp / "elsewhere", zone);
  ASSERT_EQ(text(launch(a, records), "status"), "iCloud: not syncing, History is a link");
  fs::remove(zone);

  dwbkit::testing::HeldHistory held(a.history());
  ASSERT_TRUE(held.held()) << held.failure();
  const Value a1 = launch(a, records);
  EXPECT_TRUE(text(a1, "status").starts_with("iCloud: the upload could not be recorded ("))
      << util::json::write(a1);
  EXPECT_TRUE(text(a1, "status").ends_with("): database is locked")) << util::json::write(a1);
  EXPECT_TRUE(logged(a1, "cloud: saved 100 records but could not record the upload: database is locked"))
      << util::json::write(a1);
  EXPECT_EQ(recordFiles(), 100u);

  held.release();
  const Value a2 = launch(a, records);
  ASSERT_TRUE(text(a2, "status").starts_with("iCloud: up to date (")) << util::json::write(a2);
  EXPECT_GT(recordFiles(), 100u);
  // Everything is noted: the outbox has nothing left for a round.
  const Value a3 = launch(a, records);
  EXPECT_TRUE(logged(a3, "cloud: uploaded 0 records")) << util::json::write(a3);
}

// Records the folder refuses while another program holds the history (a
// folder stands where each of two day files goes): nothing of the page is
// saved, so there is nothing to note, and the launch says which records
// could not be saved (not that the upload could not be recorded) and asks
// for a retry. Once the history is let go and the folders are gone, the
// next launch saves them.
TEST_F(CloudSyncEndToEnd, RecordsNotSavedOverAHeldHistoryAreNamed) {
  const auto [a, idA, daysOfA] = uploaded("a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6");
  ASSERT_GT(daysOfA.size(), 2u);
  const std::string blocked[] = {daysOfA.begin()->first, std::next(daysOfA.begin())->first};
  for (const std::string& name : blocked) {
    fs::remove(zone / recordfile::fileName(name));
    fs::create_directory(zone / recordfile::fileName(name));
  }

  dwbkit::testing::HeldHistory held(a.history());
  ASSERT_TRUE(held.held()) << held.failure();
  const Value a2 = launch(a, records);
  EXPECT_TRUE(text(a2, "status").starts_with("iCloud: 2 records could not be saved (")) << util::json::write(a2);
  EXPECT_TRUE(text(a2, "status").ends_with(": Is a directory; 2 days could not be restored")) << util::json::write(a2);
  for (const std::string& name : blocked) {
    EXPECT_TRUE(logged(a2, "cloud: " + name + ": Is a directory")) << util::json::write(a2);
  }
  EXPECT_TRUE(logged(a2, "cloud: uploaded 0 records, 2 could not be saved")) << util::json::write(a2);
  EXPECT_FALSE(logged(a2, "cloud: saved ")) << util::json::write(a2);
  EXPECT_TRUE(a2.find("retry")->as_bool()) << util::json::write(a2);

  held.release();
  for (const std::string& name : blocked) fs::remove(zone / recordfile::fileName(name));
  const Value a3 = launch(a, records);
  EXPECT_TRUE(text(a3, "status").starts_with("iCloud: up to date (")) << util::json::write(a3);
  EXPECT_EQ(dayFiles(zone, idA), daysOfA);
  EXPECT_FALSE(a3.find("retry")->as_bool());
}

}  // namespace
}  // namespace dwellbook::cloud
