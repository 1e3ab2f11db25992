// The context of one view request, handed by reference to every function of
// the view builder, and the iPhone-only uses that the pickups section reads.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "catalog/category.h"
#include "shared/app/model.h"
#include "shared/i18n/locale.h"
#include "shared/stats/lookup.h"
#include "shared/stats/use.h"
#include "shared/time/clock.h"

namespace shared::view {

// At most three categories, the series of the shown period's charts, in
// order. A small value: copying it copies four bytes.
class SeriesCategories {
 public:
  static constexpr std::size_t kMax = 3;

  SeriesCategories() = default;
  // The first kMax of `categories`; any further ones are dropped.
  explicit SeriesCategories(std::span<const catalog::Category> categories);

  // Only on a named object: a span into a temporary copy would dangle
  // (`for (c : ctx.series_categories().items())`). Iterate the copy itself.
  std::span<const catalog::Category> items() const& { return {items_.data(), size_}; }
  std::span<const catalog::Category> items() const&& = delete;
  const catalog::Category* begin() const { return items_.data(); }
  const catalog::Category* end() const { return items_.data() + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The position of `category` among the series, or -1 when it is not one.
  int position(catalog::Category category) const;

  friend bool operator==(const SeriesCategories& a, const SeriesCategories& b) {
    return std::equal(a.items().begin(), a.items().end(), b.items().begin(), b.items().end());
  }

 private:
  std::array<catalog::Category, kMax> items_{};
  std::uint8_t size_ = 0;
};

// Made once per view request from the model, which must outlive it. Every
// member is read-only except the series categories: the dashboard replaces
// them through the otherwise const context, and the screens built after it
// (the categories screen) read them. The context stays on one thread.
class ViewCtx {
 public:
  // Model, lookup, zone and language from `model`; no series categories.
  explicit ViewCtx(const app::Model& model)
      : model_(&model), lookup_(model.lookup()), zone_(model.zone), language_(model.locale) {}

  const app::Model& model() const { return *model_; }
  // Categories and system flags over the model's `meta` and `overrides`.
  const stats::Lookup& lookup() const { return lookup_; }
  // The model's zone: local dates, hours and midnights.
  const time::Clock& zone() const { return zone_; }
  // The view's language, from the model's `locale`.
  const i18n::Locale& language() const { return language_; }

  // The series categories decided by the dashboard; empty until it runs, and
  // for the whole request when no dashboard is built. Returned by value, so
  // no reader keeps a hold on the cell while the dashboard replaces it.
  SeriesCategories series_categories() const { return series_; }
  // Replaces the series categories (the first three of `categories`).
  void set_series_categories(std::span<const catalog::Category> categories) const {
    series_ = SeriesCategories(categories);
  }

 private:
  const app::Model* model_;
  stats::Lookup lookup_;
  time::Clock zone_;
  mutable SeriesCategories series_;
  i18n::Locale language_;
};

// A list of uses that is either borrowed (from the model) or owned (a new
// list sharing the key texts of the model's uses).
class UseList {
 public:
  static UseList borrowed(std::span<const stats::Use> uses) { return UseList(uses); }
  static UseList owned(std::vector<stats::Use> uses) { return UseList(std::move(uses)); }

  std::span<const stats::Use> uses() const { return borrowed_ ? view_ : std::span<const stats::Use>(owned_); }
  // True when the list is the given list itself (or the model's), not a copy.
  bool is_borrowed() const { return borrowed_; }

 private:
  explicit UseList(std::span<const stats::Use> uses) : view_(uses), borrowed_(true) {}
  explicit UseList(std::vector<stats::Use> uses) : owned_(std::move(uses)), borrowed_(false) {}
  std::span<const stats::Use> view_;
  std::vector<stats::Use> owned_;
  bool borrowed_;
};

// The uses of the iPhone alone: the model's `ios_uses` when the shown device
// is all and that list is not empty; otherwise, when some use has a key that
// starts with "mac:", a new list of the other uses in their order; otherwise
// `uses` itself.
UseList without_mac_keys(const ViewCtx& ctx, std::span<const stats::Use> uses);

}  // namespace shared::view
