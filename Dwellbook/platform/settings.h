// The shell's one settings wrapper. Values the user (or the program on the
// user's behalf) has stored live in a `SettingsStore` (QSettings on this
// machine); defaults are registered in memory on every launch and never
// written to the store, so a stored value always wins and a later version
// with other defaults still sees which values were really chosen.
#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace dwellbook::platform {

// Where stored values live.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The stored value of `key`; none when nothing is stored.
  virtual std::optional<QVariant> read(const QString& key) const = 0;
  virtual void write(const QString& key, const QVariant& value) = 0;
  virtual void remove(const QString& key) = 0;
};

// Values in a QSettings file. Written values reach the disk on QSettings'
// own schedule and at the latest when the store goes.
class QSettingsStore final : public SettingsStore {
 public:
  // The user's settings of this application (organisation and application
  // names of the QCoreApplication).
  QSettingsStore();
  // An INI file of its own (tests, a second profile).
  explicit QSettingsStore(const QString& iniFile);

  std::optional<QVariant> read(const QString& key) const override;
  void write(const QString& key, const QVariant& value) override;
  void remove(const QString& key) override;
  // Writes pending changes to disk now.
  void sync();

 private:
  std::unique_ptr<QSettings> settings_;
};

// Settings as the shell reads them: the stored value, else the registered
// default. Lives on the main thread.
class Settings final : public QObject {
  Q_OBJECT
 public:
  explicit Settings(std::unique_ptr<SettingsStore> store, QObject* parent = nullptr);
  ~Settings() override;

  // Adds defaults (a key given again takes the new default). Nothing is
  // written to the store. Emits `changed` for keys whose value this changes.
  void registerDefaults(const QVariantMap& defaults);

  // The stored value, else the registered default, else an invalid QVariant.
  QVariant value(const QString& key) const;
  // Whether a value is stored (a registered default does not count).
  bool contains(const QString& key) const;
  // Stores `value`; emits `changed` when the key's value differs afterwards.
  void setValue(const QString& key, const QVariant& value);
  // Forgets the stored value (the default shows again); emits `changed` when
  // that changes the key's value.
  void remove(const QString& key);

  // Typed reads. Stored files keep no types (an INI file reads "true" and
  // "1700000000.5" back as text), so each read converts:
  // A non-empty text; none when absent, empty or not text.
  std::optional<QString> text(const QString& key) const;
  // True for true, "true", or a non-zero number; false otherwise.
  bool flag(const QString& key) const;
  // A finite number (or its text); none otherwise.
  std::optional<double> number(const QString& key) const;

 signals:
  // The value of `key` (as `value` reads it) has changed.
  void changed(const QString& key);

 private:
  std::unique_ptr<SettingsStore> store_;
  QVariantMap defaults_;
};

}  // namespace dwellbook::platform
