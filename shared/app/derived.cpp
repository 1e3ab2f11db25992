#include "shared/app/derived.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "shared/categories/categories.h"

namespace shared::app {
namespace {

// Dense numbers for the key texts of a list of uses, by the text's address
// (every use of an app in one list shares its key's text): an open table of
// addresses, as a list of years holds about a million uses and only a few
// hundred distinct keys, and a node map's lookup per use was most of the
// walk.
class KeyAddressIndex {
 public:
  // The number of `text`, and whether it is new (numbers count from 0).
  std::pair<std::uint32_t, bool> insert(const std::string* text) {
    if (text == last_) return {last_number_, false};
    if ((count_ + 1) * 2 > slots_.size()) grow();
    std::size_t at = slot_of(text);
    bool fresh = false;
    for (;; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at].text == text) break;
      if (slots_[at].text == nullptr) {
        slots_[at] = Slot{text, static_cast<std::uint32_t>(count_++)};
        fresh = true;
        break;
      }
    }
    last_ = text;
    last_number_ = slots_[at].number;
    return {last_number_, fresh};
  }

 private:
  struct Slot {
    const std::string* text = nullptr;
    std::uint32_t number = 0;
  };

  std::size_t slot_of(const std::string* text) const {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 32) & (slots_.size() - 1);
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
    for (const Slot& slot : old) {
      if (slot.text == nullptr) continue;
      std::size_t at = slot_of(slot.text);
      while (slots_[at].text != nullptr) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  const std::string* last_ = nullptr;
  std::uint32_t last_number_ = 0;
};

}  // namespace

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
  KeyAddressIndex index;
  std::vector<Partner> partner_of;  // by the key's number in `index`
  for (auto& use : model.uses) {
    if (!use.key.starts_with("mac:")) continue;
    const auto [number, fresh] = index.insert(&use.key.str());
    if (fresh) {
      partner_of.push_back(Partner{use.key, std::nullopt});
      if (auto partner = partners.partner(use.key)) {
        auto [it, added] = merged.try_emplace(*partner);
        if (added) it->second = stats::AppKey(*partner);
        partner_of.back().partner = it->second;
      }
    }
    if (const auto& partner = partner_of[number].partner) use.key = *partner;
  }
}

std::vector<std::string_view> distinct_keys(std::span<const stats::Use> uses) {
  std::vector<std::string_view> keys;
  KeyAddressIndex seen;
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
