#include "resolver/resolver.h"

#include "catalog/category.h"
#include "catalog/tables.h"
#include "util/atomic_file.h"
#include "util/json.h"
#include "util/thread_pool.h"

namespace resolver {
namespace {

constexpr std::string_view kCacheVersion = "2";

std::string_view trim_space(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The records of meta.json, or an empty map when the file is missing or any
// part of it does not read.
std::unordered_map<std::string, Meta> read_meta_file(const std::filesystem::path& path) {
  std::unordered_map<std::string, Meta> meta;
  auto text = util::read_file(path);
  if (!text) return meta;
  auto doc = util::json::parse(*text);
  if (!doc || !doc->is_object()) return meta;
  for (const auto& [key, value] : doc->as_object()) {
    auto record = Meta::from_value(value);
    if (!record) return {};
    meta.emplace(key, std::move(*record));
  }
  return meta;
}

}  // namespace

std::expected<std::unique_ptr<Resolver>, std::string> Resolver::open(const std::filesystem::path& data_dir,
                                                                     std::string country, Settings settings) {
  auto client = HttpClient::create(settings.request_timeout);
  if (!client) return std::unexpected(client.error());
  return std::unique_ptr<Resolver>(new Resolver(data_dir, std::move(country), std::move(settings), *client));
}

Resolver::Resolver(std::filesystem::path data_dir, std::string country, Settings settings, HttpClient client)
    : country_(std::move(country)),
      meta_path_(data_dir / "meta.json"),
      icons_dir_(data_dir / "icons"),
      settings_(std::move(settings)),
      client_(client) {
  std::error_code ec;
  std::filesystem::create_directories(icons_dir_, ec);  // a failure shows later as icons not written
  load_cache();
}

Resolver::~Resolver() = default;

void Resolver::load_cache() {
  meta_ = read_meta_file(meta_path_);

  // iPhone apps without icon that have a Mac counterpart are looked up again:
  // the counterpart may be installed by now.
  std::erase_if(meta_, [](const auto& kv) { return !kv.second.icon && catalog::ios_mac_twin(kv.first).has_value(); });

  auto version = util::read_file(meta_path_.parent_path() / "meta.version");
  if (!version || trim_space(*version) != kCacheVersion) {
    // A cache from before the current genre rules: iPhone apps filed under
    // "other" are looked up again.
    std::erase_if(meta_, [](const auto& kv) {
      return !kv.first.starts_with("mac:") && catalog::category_of_genre(kv.second.genre) == catalog::Category::kOther;
    });
    (void)util::write_file_atomically(meta_path_.parent_path() / "meta.version", kCacheVersion);
  }
}

void Resolver::save_meta() {
  util::json::Writer w;
  w.begin_object();
  for (const auto& [key, record] : meta_) {
    w.key(key);
    record.write_to(w);
  }
  w.end_object();
  (void)util::write_file_atomically(meta_path_, w.str());  // kept in memory either way
}

void Resolver::step(std::uint64_t n) { done_.fetch_add(n); }

Progress Resolver::progress() const {
  Progress p;
  p.done = done_.load();
  p.total = total_.load();
  return p;
}

std::filesystem::path Resolver::icon_file(std::string_view key) const {
  return icons_dir_ / (sanitize(key) + ".png");
}

std::optional<Meta> Resolver::cached(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = meta_.find(std::string(key));
  if (it == meta_.end()) return std::nullopt;
  return it->second;
}

util::ThreadPool& Resolver::pool() {
  if (settings_.pool) return *settings_.pool;
  if (!own_pool_) own_pool_ = std::make_unique<util::ThreadPool>(7);
  return *own_pool_;
}

const AppIndex& Resolver::app_index() {
  if (!app_index_) {
    try {
      auto folders = settings_.app_folders ? *settings_.app_folders : default_app_folders();
      auto executable = settings_.executable ? settings_.executable : own_executable();
      app_index_ = build_app_index(folders, executable);
    } catch (...) {
      app_index_ = AppIndex{};  // a scan that broke off leaves an empty index, as permanent as a full one
    }
  }
  return *app_index_;
}

std::vector<std::pair<std::string, Meta>> Resolver::resolve(std::span<const std::string> keys) {
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(passing_, [now](const auto& kv) { return kv.second.until <= now; });
  // Each new key once, in first-given order; keys held from memory wait for
  // their time to pass.
  std::vector<std::string> todo;
  {
    std::unordered_map<std::string_view, bool> seen;
    for (const auto& key : keys) {
      if (!meta_.contains(key) && !passing_.contains(key) && seen.emplace(key, true).second) todo.push_back(key);
    }
  }
  if (!todo.empty()) {
    done_ = 0;
    total_ = todo.size();
    // Answers of this run that passing trouble shaped: held, never saved.
    std::unordered_map<std::string, Meta> passing;
    run(todo, passing);
    const auto until = std::chrono::steady_clock::now() + settings_.passing_kept;
    for (auto& [key, record] : passing) passing_.insert_or_assign(key, Passing{std::move(record), until});
    total_ = 0;
    done_ = 0;
  }
  std::vector<std::pair<std::string, Meta>> answer;
  answer.reserve(keys.size());
  for (const auto& key : keys) {
    if (auto it = meta_.find(key); it != meta_.end()) {
      answer.emplace_back(key, it->second);
    } else if (auto p = passing_.find(key); p != passing_.end()) {
      answer.emplace_back(key, p->second.meta);
    } else {
      answer.emplace_back(key, Meta::plain(key, "Other"));
    }
  }
  return answer;
}

}  // namespace resolver
