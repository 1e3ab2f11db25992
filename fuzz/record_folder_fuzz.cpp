// fuzz-sources: Dwellbook/cloud/folder_files.cpp Dwellbook/cloud/record_file.cpp Dwellbook/cloud/zone_restore.cpp Dwellbook/cloud/zone_folder.cpp util/atomic_file.cpp util/json.cpp util/json_read.cpp util/json_write.cpp util/number.cpp util/utf8.cpp util/base64.cpp
// fuzz-libs: -lfmt
// The record folder is filled by other machines through a file-sync service:
// any files under any names (FIFOs, links to /dev/zero or out of the folder,
// folders, cut-off or huge files) must read, page by page, to records or
// errors of single records without hanging, crashing or holding more than
// the limits; what reads must have come from regular files inside the zone;
// the restore must take or skip every record with a reason; and a save over
// whatever lies in the zone must never write through a link.
#include <fcntl.h>
#include <signal.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "Dwellbook/cloud/folder_files.h"
#include "Dwellbook/cloud/record_file.h"
#include "Dwellbook/cloud/zone_restore.h"
#include "util/atomic_file.h"

namespace {

namespace fs = std::filesystem;
namespace cloud = dwellbook::cloud;
namespace recordfile = dwellbook::cloud::recordfile;

void check(bool condition) {
  if (!condition) std::abort();
}

constexpr char kOutside[] = "a file of the user's, outside the record folder";

// In memory where the system offers it: every save flushes its files. One
// folder a process, named by its id; libFuzzer ends without running exit
// handlers, so a run clears the folders of runs that are over.
const fs::path& base() {
  static const fs::path dir = [] {
    std::error_code ec;
    const fs::path tmp = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    const std::string prefix = "record-folder-fuzz-";
    for (const auto& entry : fs::directory_iterator(tmp, ec)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with(prefix)) continue;
      const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
    const fs::path made = tmp / (prefix + std::to_string(::getpid()));
    fs::remove_all(made, ec);
    fs::create_directories(made);
    check(util::write_file_atomically(made / "outside", kOutside).has_value());
    check(util::write_file_atomically(made / "blob", "a large blob").has_value());
    return made;
  }();
  return dir;
}

void writeFile(const fs::path& file, const std::string& bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

bool regularInside(const fs::path& file, const fs::path& zone) {
  struct stat st {};
  return file.parent_path() == zone && ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name for a file of the zone: often one the reader looks at.
std::string fileName(FuzzedDataProvider& in) {
  std::string stem = in.ConsumeRandomLengthString(24);
  for (char& c : stem) {
    if (c == '/' || c == '\0') c = '_';
  }
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return recordfile::fileName(stem.empty() ? "x" : stem);
    case 1: return recordfile::assetFileName(stem.empty() ? "x" : stem, "blobAsset");
    case 2: return recordfile::fileName(stem.empty() ? "x" : stem) + ".tmp";
    default: return stem.empty() || stem == "." || stem == ".." ? "x" : stem;
  }
}

// A Day record's text naming `asset`, so that asset reads are reached often.
std::string dayText(FuzzedDataProvider& in, const std::string& asset) {
  return R"({"fields":{"blobAsset":{"asset":")" + asset + R"("},"blob":{"bytes":")" + in.ConsumeRandomLengthString(64) +
         R"("},"day":{"text":"2025-03-01"},"device":{"text":"M"},"kind":{"text":"mac"}},"name":"day_M","type":"Day"})";
}

void plant(FuzzedDataProvider& in, const fs::path& zone, const fs::path& outside) {
  const fs::path file = zone / fileName(in);
  std::error_code ec;
  fs::remove_all(file, ec);
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: writeFile(file, in.ConsumeRandomLengthString(4096)); break;
    case 1: writeFile(file, dayText(in, fileName(in))); break;
    case 2: (void)::mkfifo(file.c_str(), 0600); break;
    case 3: fs::create_symlink("/dev/zero", file, ec); break;
    case 4: fs::create_symlink(outside, file, ec); break;
    case 5: fs::create_symlink(fileName(in), file, ec); break;
    case 6: fs::create_directory(file, ec); break;
    default: {
      // Any size, without the disk: a sparse file.
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd >= 0) {
        (void)::ftruncate(fd, in.ConsumeIntegralInRange<off_t>(0, 2 * recordfile::kMaxRecordFileBytes + 2));
        ::close(fd);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const fs::path root = base() / "records";
  const fs::path zone = root / "History";
  const fs::path outside = base() / "outside";
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(zone);

  const int files = in.ConsumeIntegralInRange(0, 12);
  for (int i = 0; i < files; ++i) plant(in, zone, outside);
  const std::size_t perAnswer = in.ConsumeIntegralInRange<std::size_t>(0, 4);
  const bool restoreKeys = in.ConsumeBool();

  // Page through the zone as the restore does.
  cloud::ZoneContents contents;
  std::set<std::string> readable;
  std::optional<std::string> token;
  for (int answers = 0;; ++answers) {
    check(answers <= files + 1);
    const std::vector<std::string> keys = restoreKeys ? cloud::kRestoreKeys : std::vector<std::string>{};
    auto changes = cloud::folderfiles::zoneChanges(root, "History", token, keys, perAnswer);
    check(changes.has_value());
    for (const cloud::ChangedRecord& changed : changes->changed) {
      if (changed.record) {
        check(regularInside(zone / recordfile::fileName(changed.name), zone));
        readable.insert(changed.name);
      } else {
        check(!changed.record.error().description.empty());
      }
      for (const auto& [field, bytes] : changed.assets) {
        if (!bytes) continue;
        check(bytes->size() <= recordfile::kMaxAssetFileBytes);
        const auto& value = changed.record->fields.at(field);
        check(regularInside(std::get<cloud::Asset>(value).file, zone));
      }
      const std::size_t before = contents.days.size() + contents.skipped.size();
      cloud::addRecord(changed, contents);
      // A day is taken or skipped with a reason; other records may be left alone.
      const bool day = changed.record ? changed.record->type == "Day" : changed.name.starts_with("day_");
      if (day) check(contents.days.size() + contents.skipped.size() == before + 1);
    }
    if (!changes->moreComing) break;
    token = changes->token;
  }
  for (const std::string& why : contents.skipped) check(!why.empty());

  cloud::folderfiles::WholeRecords known;
  const auto now = std::chrono::system_clock::now();  // every temporary here is fresh
  auto names = cloud::folderfiles::recordNames(root, "History", known, now);
  check(names.has_value());
  for (const std::string& name : *names) check(readable.contains(name));
  check(cloud::folderfiles::recordNames(root, "History", known, now) == names);  // the same, from what it knew

  // A save over whatever lies in the zone never writes through a link.
  const std::string name = in.ConsumeRandomLengthString(24);
  if (!name.empty()) {
    auto saved = cloud::folderfiles::saveRecords(
        root, "History", {{"Day", name, {{"blobAsset", cloud::Asset{base() / "blob"}}, {"day", std::string("d")}}}});
    check(saved.has_value() && saved->size() == 1);
    if (!(*saved)[0].error) check(regularInside(zone / recordfile::fileName(name), zone));
  }
  check(util::read_file(outside).value_or("") == kOutside);
  return 0;
}
