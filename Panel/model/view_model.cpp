/*
 * Holds the view model's out-of-line helpers: icon hashing, info-text lookup by key, the shown
 * title, and the entry point that hands a parsed document to decode<ViewModel>.
 */
#include "Panel/model/view_model.h"

namespace panel::model {

size_t qHash(const IconVm& icon, size_t seed) noexcept {
  QtPrivate::QHashCombine combine;
  auto optional = [&](const std::optional<QString>& text) {
    // Mixing in the presence flag before the text keeps an absent string and an empty one apart,
    // as operator== does.
    seed = combine(seed, text.has_value());
    if (text) seed = combine(seed, *text);
  };
  optional(icon.image);
  seed = combine(seed, icon.letter);
  seed = combine(seed, icon.badge);
  optional(icon.color);
  optional(icon.symbol);
  return seed;
}

std::optional<QString> Infos::text(QStringView key) const {
  if (key == u"websites") return websites;
  if (key == u"notifications") return notifications;
  if (key == u"pickups") return pickups;
  return std::nullopt;
}

QString ViewModel::title() const { return setup ? setup->title : t.title; }

std::expected<ViewModel, DecodeError> decodeViewModel(const util::json::Value& document) {
  return decode<ViewModel>(document);
}

}  // namespace panel::model
