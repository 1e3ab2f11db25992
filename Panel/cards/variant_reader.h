// The view-model records back from the plain values QML hands the cards (a
// record as a map keyed by its field names, lists as lists, an absent value
// as null, an icon as its IconVm), walked over each record's one field list.
// What a value lacks reads as the field's default, so a card given a partial
// or foreign value draws what it can instead of failing.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <type_traits>

#include "Panel/model/chart_types.h"
#include "Panel/model/fields.h"
#include "util/saturating.h"

namespace panel::cards {

namespace variant_detail {
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<QList<T>> : std::true_type {};

inline bool isNull(const QVariant& v) { return !v.isValid() || v.typeId() == QMetaType::Nullptr; }
}  // namespace variant_detail

template <class T>
T fromVariant(const QVariant& value) {
  if constexpr (model::kIsOptional<T>) {
    if (variant_detail::isNull(value)) return std::nullopt;
    return fromVariant<typename model::IsOptional<T>::type>(value);
  } else if constexpr (std::is_same_v<T, model::IconVm>) {
    if (value.metaType() == QMetaType::fromType<model::IconVm>()) {
      return value.value<model::IconVm>();
    }
    model::IconVm icon;
    const QVariantMap map = value.toMap();
    model::forEachField<model::IconVm>([&](const auto& f) {
      using M = typename std::decay_t<decltype(f)>::MemberType;
      icon.*(f.member) = fromVariant<M>(map.value(QString::fromUtf8(f.name.data(), f.name.size())));
    });
    return icon;
  } else if constexpr (std::is_same_v<T, QString>) {
    return value.toString();
  } else if constexpr (std::is_same_v<T, bool>) {
    return value.toBool();
  } else if constexpr (std::is_same_v<T, double>) {
    return value.toDouble();
  } else if constexpr (std::is_same_v<T, qint64>) {
    return util::saturating_i64(value.toDouble());
  } else if constexpr (std::is_same_v<T, QStringList>) {
    return value.toStringList();
  } else if constexpr (variant_detail::IsList<T>::value) {
    T out;
    const QVariantList list = value.toList();
    out.reserve(list.size());
    for (const QVariant& element : list) out.push_back(fromVariant<typename T::value_type>(element));
    return out;
  } else {
    static_assert(model::Described<T>, "a view-model record with a field list");
    T out;
    const QVariantMap map = value.toMap();
    model::forEachField<T>([&](const auto& f) {
      using M = typename std::decay_t<decltype(f)>::MemberType;
      out.*(f.member) = fromVariant<M>(map.value(QString::fromUtf8(f.name.data(), f.name.size())));
    });
    return out;
  }
}

}  // namespace panel::cards
