// Settings kept in memory, for tests: nothing touches the user's files.
#pragma once

#include <QMap>

#include "Dwellbook/platform/settings.h"

namespace dwellbook::platform::testing {

class MemorySettingsStore final : public SettingsStore {
 public:
  std::optional<QVariant> read(const QString& key) const override {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
  }
  void write(const QString& key, const QVariant& value) override { values_.insert(key, value); }
  void remove(const QString& key) override { values_.remove(key); }

 private:
  QMap<QString, QVariant> values_;
};

// Settings over a fresh in-memory store.
inline std::unique_ptr<Settings> memorySettings() {
  return std::make_unique<Settings>(std::make_unique<MemorySettingsStore>());
}

}  // namespace dwellbook::platform::testing
