// The app-metadata resolver: turns app keys ("com.example.app" for iPhone
// apps, "mac:com.example.App" for Mac apps) into Meta records and icon files,
// from the built-in catalog, the app-store lookup service and the Mac's app
// bundles, and keeps every answer in the data folder:
//
//   meta.json     every record, one JSON object keyed by app key
//   meta.version  the cache-format marker "2"
//   icons/        one icon file per key that has one (icon_file)
//
// One Resolver serves the whole process. resolve() blocks its caller; runs
// never overlap (a second caller waits, then finds the first caller's keys
// answered). Nothing here logs or reports errors: every failed read, lookup,
// download or tool run falls back to a default.
//
// A record that passing trouble shaped (no connection, a time-out, a failed
// lookup or download) is never written to meta.json: it is given from memory
// for Settings::passing_kept, then its key is asked again when next given.
// Once a lookup or download of a run finds no network (no connection or a
// time-out), the rest of that run asks nothing more and gives such records.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "resolver/app_index.h"
#include "resolver/http_client.h"
#include "resolver/mac_icon.h"
#include "resolver/meta.h"

namespace util {
class ThreadPool;
}

namespace resolver {

// Where the resolver finds its services. The defaults are the real ones;
// tests point them at fakes.
struct Settings {
  // Scheme and host of the app-store lookup service ("/lookup" is added).
  std::string store_base_url = "https://itunes.apple.com";
  // Folders scanned for ".app" bundles; none: default_app_folders(), read
  // when the index is first built.
  std::optional<std::vector<std::filesystem::path>> app_folders;
  // The executable whose enclosing bundle is indexed first; none: this
  // process's own.
  std::optional<std::filesystem::path> executable;
  // The icon converter, the quick-look tool, their time limits and the
  // parent folder of thumbnail folders.
  IconTools icon_tools;
  // Artwork addresses (and their redirects) must be https; tests that serve
  // artwork from a plain-http loopback server relax this.
  Schemes artwork_schemes = Schemes::kHttpsOnly;
  // Artwork larger than this is not stored.
  std::size_t artwork_max_bytes = std::size_t{4} << 20;
  // Time limit of each lookup and download, the whole request.
  std::chrono::milliseconds request_timeout{20000};
  // How long a record that passing trouble shaped is given from memory
  // before its key is asked again (counted from the end of its run).
  std::chrono::milliseconds passing_kept{std::chrono::minutes(15)};
  // Pool whose workers help with the 8-wide icon steps; none: the resolver
  // starts its own 7 workers on first need. Runs never wait for a worker to
  // become free, so any pool serves, however busy.
  util::ThreadPool* pool = nullptr;
};

// Keys finished in the running resolve run, and keys it has to do. (0, 0)
// when no run is under way.
struct Progress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  friend bool operator==(const Progress&, const Progress&) = default;
};

class Resolver {
 public:
  // Opens the cache in `data_dir` (creating "icons", reading "meta.json",
  // dropping entries the current rules want looked up again, writing
  // "meta.version"); `country` goes with every store lookup ("us"). Fails
  // only when the HTTP client cannot be built, with its message: the caller
  // should treat that as fatal.
  static std::expected<std::unique_ptr<Resolver>, std::string> open(const std::filesystem::path& data_dir,
                                                                    std::string country, Settings settings = {});
  ~Resolver();
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;

  // One (key, record) pair per given key, in the given order, duplicates
  // included. Keys not seen before are resolved first (network lookups, tool
  // runs; may take a while) and cached. Never fails: what cannot be found
  // gets a default record (the id's last component or the id itself as name,
  // genre "Other", no icon).
  std::vector<std::pair<std::string, Meta>> resolve(std::span<const std::string> keys);

  // Where the icon of `key` is (or would be) stored: icons/<sanitize(key)>.png.
  // Pure: no lock, no file access.
  std::filesystem::path icon_file(std::string_view key) const;

  // The progress counters, read without waiting for a running resolve.
  Progress progress() const;

  // The cached record of `key`, if any (waits for a running resolve). A
  // record held from memory for passing_kept is not one.
  std::optional<Meta> cached(std::string_view key) const;

  const std::string& country() const { return country_; }
  const std::filesystem::path& meta_path() const { return meta_path_; }
  const std::filesystem::path& icons_dir() const { return icons_dir_; }

 private:
  struct StoreEntry;
  struct MacEntry;
  // A record that passing trouble shaped, given until `until`.
  struct Passing {
    Meta meta;
    std::chrono::steady_clock::time_point until;
  };

  Resolver(std::filesystem::path data_dir, std::string country, Settings settings, HttpClient client);
  void load_cache();
  void save_meta();
  void step(std::uint64_t n);
  util::ThreadPool& pool();
  const AppIndex& app_index();

  // The steps of one run; the caller holds mutex_. `offline` is set once a
  // request of the run finds no network; later requests are not made.
  void run(const std::vector<std::string>& todo, std::unordered_map<std::string, Meta>& passing);
  void fetch_store_icon(StoreEntry& entry, std::atomic<bool>& offline) const;
  void borrow_mac_icon(StoreEntry& entry);
  MacEntry mac_entry(const std::string& key);

  const std::string country_;
  const std::filesystem::path meta_path_;
  const std::filesystem::path icons_dir_;
  const Settings settings_;
  const HttpClient client_;

  mutable std::mutex mutex_;  // the cache: held for a whole resolve run
  std::unordered_map<std::string, Meta> meta_;
  std::unordered_map<std::string, Passing> passing_;  // never in meta_, never saved
  std::optional<AppIndex> app_index_;
  std::unique_ptr<util::ThreadPool> own_pool_;

  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{0};
};

}  // namespace resolver
