// One resolve run: batch lookups of the new iPhone ids, their records, their
// icons (store artwork, else the Mac counterpart's icon), then the new Mac
// keys from their bundles, then one save. Once a request finds no network,
// the run makes no further requests: a network that never answers costs one
// time limit, not one per request.
#include <atomic>
#include <mutex>

#include "catalog/tables.h"
#include "resolver/names.h"
#include "resolver/resolver.h"
#include "resolver/store_lookup.h"
#include "util/atomic_file.h"
#include "util/json.h"
#include "util/thread_pool.h"

namespace resolver {
namespace {

constexpr std::size_t kBatchSize = 40;
constexpr std::size_t kIconWidth = 8;

// How an icon fetch ended. kPassingFailure (no connection, time-out, a
// status other than 200) says nothing lasting about the app, so a key whose
// record it shaped is asked again by a later run.
enum class Fetch { kWritten, kNoIcon, kPassingFailure };

// Whether a download failed for want of a network.
bool no_network(HttpFailure f) { return f == HttpFailure::kTransport || f == HttpFailure::kTimeout; }

}  // namespace

struct Resolver::StoreEntry {
  std::string key;
  Meta meta;
  // Icon source: a lookup result, an id to look up singly, or neither.
  const util::json::Value* result = nullptr;
  std::optional<std::string> single_id;
  // The record came from a failed batch lookup: given now, asked again later.
  bool name_passing = false;
  bool icon_passing = false;
  bool lasting() const { return !name_passing && (meta.icon || !icon_passing); }
};

struct Resolver::MacEntry {
  std::string key;
  Meta meta;
  std::optional<std::filesystem::path> bundle;
};

void Resolver::fetch_store_icon(StoreEntry& entry, std::atomic<bool>& offline) const {
  auto finish = [&](Fetch f) {
    entry.meta.icon = f == Fetch::kWritten;
    entry.icon_passing = f == Fetch::kPassingFailure;
  };
  util::json::Value single;
  const util::json::Value* object = entry.result;
  if (!object && entry.single_id) {
    if (offline) return finish(Fetch::kPassingFailure);
    auto found = lookup(client_, settings_.store_base_url, *entry.single_id, country_, Entity::kAny);
    if (!found) {
      if (found.error() == LookupFailure::kTransport) offline = true;
      return finish(Fetch::kPassingFailure);
    }
    if (found->empty()) return finish(Fetch::kNoIcon);
    single = std::move(found->front());
    object = &single;
  }
  if (!object) return finish(Fetch::kNoIcon);
  auto url = artwork(*object);
  if (!url) return finish(Fetch::kNoIcon);
  if (offline) return finish(Fetch::kPassingFailure);
  auto reply = client_.get(*url, HttpOptions{.schemes = settings_.artwork_schemes, .max_body_bytes = settings_.artwork_max_bytes});
  if (!reply) {
    // A refused scheme or an oversized image is the artwork's own property;
    // asking again would give the same.
    bool lasting = reply.error() == HttpFailure::kRefusedScheme || reply.error() == HttpFailure::kTooLarge;
    if (no_network(reply.error())) offline = true;
    return finish(lasting ? Fetch::kNoIcon : Fetch::kPassingFailure);
  }
  if (reply->status != 200) return finish(Fetch::kPassingFailure);
  // Stored as delivered; written beside and renamed over, never half seen.
  bool written = util::write_file_atomically(icon_file(entry.key), reply->body).has_value();
  finish(written ? Fetch::kWritten : Fetch::kNoIcon);
}

void Resolver::borrow_mac_icon(StoreEntry& entry) {
  auto twin = catalog::ios_mac_twin(entry.key);
  if (!twin) return;
  const AppIndex& index = app_index();
  auto it = index.find(std::string(*twin));
  if (it == index.end()) return;
  entry.meta.icon = mac_icon(it->second, icon_file(entry.key), Fallback::kAllowed, settings_.icon_tools);
}

Resolver::MacEntry Resolver::mac_entry(const std::string& key) {
  std::string_view bundle_id = std::string_view(key).substr(4);
  MacEntry entry{key, Meta::plain(std::string(last_component(bundle_id)), "Other"), std::nullopt};
  // Exactly one of the idle ids: no second "mac:" is taken off.
  entry.meta.system = !bundle_id.starts_with("mac:") && catalog::is_mac_idle(bundle_id);
  const AppIndex& index = app_index();
  auto it = index.find(std::string(bundle_id));
  if (it == index.end()) return entry;
  entry.bundle = it->second;
  auto info = read_info(it->second);
  if (!info) return entry;
  entry.meta.name = bundle_display_name(it->second, *info);
  auto category = info_str(*info, "LSApplicationCategoryType");
  std::string_view slug = category ? last_component(*category) : std::string_view();
  if (auto g = catalog::mac_genre_override(entry.meta.name)) {
    entry.meta.genre = *g;
  } else if (auto g2 = catalog::mac_category_genre(slug)) {
    entry.meta.genre = *g2;
  } else {
    entry.meta.genre = "Other";
  }
  return entry;
}

void Resolver::run(const std::vector<std::string>& todo, std::unordered_map<std::string, Meta>& passing) {
  std::vector<std::string_view> iphone, mac;
  for (const auto& key : todo) (key.starts_with("mac:") ? mac : iphone).push_back(key);

  // Batch lookups, one request at a time.
  std::vector<std::string_view> batch;
  for (auto id : iphone) {
    if (!catalog::ios_known(id) && !catalog::is_ios_system(id)) batch.push_back(id);
  }
  std::atomic<bool> offline{false};
  std::unordered_map<std::string, util::json::Value> results;
  std::unordered_map<std::string_view, bool> batch_failed;
  for (std::size_t start = 0; start < batch.size(); start += kBatchSize) {
    std::size_t end = std::min(batch.size(), start + kBatchSize);
    std::string ids;
    for (std::size_t i = start; i < end; ++i) {
      if (i > start) ids += ',';
      ids += batch[i];
    }
    std::expected<util::json::Array, LookupFailure> found = std::unexpected(LookupFailure::kTransport);
    if (!offline) found = lookup(client_, settings_.store_base_url, ids, country_, Entity::kSoftware);
    if (!found) {
      if (found.error() == LookupFailure::kTransport) offline = true;
      for (std::size_t i = start; i < end; ++i) batch_failed[batch[i]] = true;
      continue;
    }
    for (auto& result : *found) {
      const util::json::Value* id = result.find("bundleId");
      if (id && id->is_string()) {
        std::string name = id->as_string();
        results.insert_or_assign(std::move(name), std::move(result));
      }
    }
  }

  // iPhone records.
  std::vector<StoreEntry> store;
  for (auto id : iphone) {
    if (catalog::is_ios_system(id)) {
      meta_[std::string(id)] = Meta{std::string(last_component(id)), "System", true, false};
      step(1);
      continue;
    }
    StoreEntry entry;
    entry.key = id;
    if (auto known = catalog::ios_known(id)) {
      entry.meta = Meta::plain(std::string(known->name), std::string(known->genre));
      std::string icon_id(known->icon_id.value_or(id));
      if (auto r = results.find(icon_id); r != results.end()) {
        entry.result = &r->second;
      } else {
        entry.single_id = std::move(icon_id);
      }
    } else if (auto r = results.find(std::string(id)); r != results.end()) {
      const util::json::Value* track = r->second.find("trackName");
      std::string name = track && track->is_string() ? track->as_string() : std::string(id);
      auto fixed = catalog::ios_genre_override(id);
      entry.meta = Meta::plain(std::move(name), fixed ? std::string(*fixed) : store_genre(r->second));
      entry.result = &r->second;
    } else {
      entry.meta = Meta::plain(std::string(id), "Other");
      entry.name_passing = batch_failed.contains(id);
    }
    store.push_back(std::move(entry));
  }

  // Store icons, 8 at a time; the calling thread takes part, so the run never
  // waits for a free worker. Counterpart steps follow in finishing order.
  std::vector<std::size_t> finished;
  std::mutex finished_mutex;
  util::parallel_for(pool(), store.size(), kIconWidth, [&](std::size_t i) {
    fetch_store_icon(store[i], offline);
    std::lock_guard lock(finished_mutex);
    finished.push_back(i);
  });
  for (std::size_t i : finished) {
    StoreEntry& entry = store[i];
    if (!entry.meta.icon) borrow_mac_icon(entry);
    if (entry.lasting()) {
      meta_[entry.key] = entry.meta;
    } else {
      passing[entry.key] = entry.meta;
    }
    step(1);
  }

  // Mac keys from their bundles, icons 8 at a time.
  std::vector<MacEntry> macs;
  for (auto key : mac) macs.push_back(mac_entry(std::string(key)));
  util::parallel_for(pool(), macs.size(), kIconWidth, [&](std::size_t i) {
    MacEntry& entry = macs[i];
    if (entry.bundle) {
      Fallback fallback = entry.meta.system ? Fallback::kForbidden : Fallback::kAllowed;
      entry.meta.icon = mac_icon(*entry.bundle, icon_file(entry.key), fallback, settings_.icon_tools);
    }
    step(1);
  });
  for (auto& entry : macs) meta_[entry.key] = std::move(entry.meta);

  save_meta();
}

}  // namespace resolver
