/*
 * Implements the stored-value-else-default lookup, its change signal, and the typed reads. Each
 * mutation reads `value()` before and after, so `changed` fires only when the effective value
 * differs. This holds whether a stored value appears, disappears, or a default is replaced. The
 * typed reads convert from whatever QVariant type the store hands back, since an INI file returns
 * text.
 */
#include "Dwellbook/platform/settings.h"

#include <cmath>

namespace dwellbook::platform {

QSettingsStore::QSettingsStore() : settings_(std::make_unique<QSettings>()) {}

QSettingsStore::QSettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

std::optional<QVariant> QSettingsStore::read(const QString& key) const {
  // Checking `contains` first separates a stored empty or invalid value from no stored value at
  // all.
  if (!settings_->contains(key)) return std::nullopt;
  return settings_->value(key);
}

void QSettingsStore::write(const QString& key, const QVariant& value) { settings_->setValue(key, value); }

void QSettingsStore::remove(const QString& key) { settings_->remove(key); }

void QSettingsStore::sync() { settings_->sync(); }

Settings::Settings(std::unique_ptr<SettingsStore> store, QObject* parent) : QObject(parent), store_(std::move(store)) {}

Settings::~Settings() = default;

void Settings::registerDefaults(const QVariantMap& defaults) {
  for (auto it = defaults.begin(); it != defaults.end(); ++it) {
    // Comparing effective values means a key with a stored value emits nothing when only its
    // default changes.
    const QVariant before = value(it.key());
    defaults_.insert(it.key(), it.value());
    if (value(it.key()) != before) emit changed(it.key());
  }
}

QVariant Settings::value(const QString& key) const {
  if (auto stored = store_->read(key)) return *stored;
  return defaults_.value(key);
}

bool Settings::contains(const QString& key) const { return store_->read(key).has_value(); }

void Settings::setValue(const QString& key, const QVariant& value) {
  // Storing a value equal to the default (false over a default of false) makes the key stored but
  // emits nothing.
  const QVariant before = this->value(key);
  store_->write(key, value);
  if (this->value(key) != before) emit changed(key);
}

void Settings::remove(const QString& key) {
  const QVariant before = value(key);
  store_->remove(key);
  if (value(key) != before) emit changed(key);
}

std::optional<QString> Settings::text(const QString& key) const {
  const QVariant v = value(key);
  const int type = v.typeId();
  // Only string and byte-array values count, so a number held in memory as a number gives none.
  if (type != QMetaType::QString && type != QMetaType::QByteArray) return std::nullopt;
  QString s = v.toString();
  if (s.isEmpty()) return std::nullopt;
  return s;
}

bool Settings::flag(const QString& key) const {
  const QVariant v = value(key);
  switch (v.typeId()) {
    case QMetaType::Bool:
      return v.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
      const QString s = v.toString().trimmed();
      // An INI store reads a stored true back as "true", in any case.
      if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
      bool ok = false;
      // Other text counts as a number: "1" gives true, while "0", "false" or "abc" give false.
      const double d = s.toDouble(&ok);
      return ok && d != 0;
    }
    default: {
      bool ok = false;
      // Numbers are true when non-zero; an invalid QVariant fails the conversion and gives false.
      const double d = v.toDouble(&ok);
      return ok && d != 0;
    }
  }
}

std::optional<double> Settings::number(const QString& key) const {
  const QVariant v = value(key);
  // Bool is excluded so that true does not read as 1.
  if (!v.isValid() || v.typeId() == QMetaType::Bool) return std::nullopt;
  bool ok = false;
  const double d = (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
                       ? v.toString().trimmed().toDouble(&ok)
                       : v.toDouble(&ok);
  // Failed parses and non-finite results both give none.
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

}  // namespace dwellbook::platform
