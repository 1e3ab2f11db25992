#include "shared/app/derived.h"

#include <unordered_map>
#include <unordered_set>

#include "shared/categories/categories.h"

namespace shared::app {

void rebuild(Model& model) {
  model.ios_uses.clear();
  if (!model.shown || model.shown->device != Device::kAll) return;
  for (const auto& use : model.uses) {
    if (!use.key.starts_with("mac:")) model.ios_uses.push_back(use);
  }

  categories::MergePartners partners(model.meta);
  for (std::string_view key : distinct_keys(model.uses)) partners.add(key);
  if (auto all = model.hour_totals.find(Device::kAll); all != model.hour_totals.end()) {
    for (const auto& hour : all->second.totals.hours) {
      for (const auto& [key, secs] : hour) partners.add(key);
    }
  }
  // One shared key per partner, as every use of an app shares its key;
  // each key object's partner looked up once (the object kept alive with
  // it, so that its address names it until the end).
  struct Partner {
    stats::AppKey key;
    std::optional<stats::AppKey> partner;
  };
  std::unordered_map<std::string_view, stats::AppKey> merged;
  std::unordered_map<const std::string*, Partner> partner_of;
  for (auto& use : model.uses) {
    if (!use.key.starts_with("mac:")) continue;
    auto [known, fresh] = partner_of.try_emplace(&use.key.str(), Partner{use.key, std::nullopt});
    if (fresh) {
      if (auto partner = partners.partner(use.key)) {
        auto [it, added] = merged.try_emplace(*partner);
        if (added) it->second = stats::AppKey(*partner);
        known->second.partner = it->second;
      }
    }
    if (known->second.partner) use.key = *known->second.partner;
  }
}

std::vector<std::string_view> distinct_keys(std::span<const stats::Use> uses) {
  std::vector<std::string_view> keys;
  std::unordered_set<const std::string*> seen;
  for (const auto& use : uses) {
    if (seen.insert(&use.key.str()).second) keys.push_back(use.key.view());
  }
  return keys;
}

std::vector<std::string> missing_ids(const Model& model, std::span<const std::string_view> keys) {
  std::vector<std::string> ids;
  std::unordered_set<std::string_view> seen;
  for (std::string_view key : keys) {
    if (model.meta.contains(key) || !seen.insert(key).second) continue;
    ids.emplace_back(key);
  }
  return ids;
}

std::optional<std::string> first_error(std::initializer_list<const DataResponse*> answers) {
  for (const DataResponse* answer : answers) {
    if (auto* error = std::get_if<ErrorResult>(&answer->result)) return error->message;
  }
  return std::nullopt;
}

}  // namespace shared::app
