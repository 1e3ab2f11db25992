// The decoded view model as the plain values QML binds to: each record a
// map keyed by its field names (walked from the record's one field list, so
// no field is forgotten), lists as lists, an absent optional as null. Icons
// stay IconVm values, which only the icon item reads.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "Panel/model/view_model.h"

Q_DECLARE_METATYPE(panel::model::IconVm)

namespace panel::views {

template <class T>
QVariant toVariant(const T& value);

namespace variant_detail {
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<QList<T>> : std::true_type {};
}  // namespace variant_detail

template <class T>
QVariant toVariant(const T& value) {
  if constexpr (std::is_same_v<T, model::IconVm>) {
    return QVariant::fromValue(value);
  } else if constexpr (std::is_same_v<T, model::JSONValue>) {
    return value.any();
  } else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, bool> || std::is_same_v<T, double>) {
    return QVariant(value);
  } else if constexpr (std::is_same_v<T, qint64>) {
    return QVariant(static_cast<double>(value));  // QML numbers are doubles
  } else if constexpr (std::is_same_v<T, QStringList>) {
    return QVariant(value);
  } else if constexpr (model::kIsOptional<T>) {
    return value ? toVariant(*value) : QVariant::fromValue(nullptr);
  } else if constexpr (variant_detail::IsList<T>::value) {
    QVariantList out;
    out.reserve(value.size());
    for (const auto& element : value) out.append(toVariant(element));
    return out;
  } else {
    static_assert(model::Described<T>, "a view-model record with a field list");
    QVariantMap out;
    model::forEachField<T>([&](const auto& f) { out.insert(QString::fromUtf8(f.name.data(), f.name.size()), toVariant(value.*(f.member))); });
    return out;
  }
}

}  // namespace panel::views
