/*
 * Tests the defaults-over-store layering, the rule for when `changed` fires, and typed reads after
 * a round trip through an INI file. The first two tests use a store in memory. The third writes
 * with one Settings and reads with a new one on the same file; the first is destroyed before the
 * second opens the file, so its QSettings has written it.
 */
#include "Dwellbook/platform/settings.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Dwellbook/platform/settings_keys.h"
#include "Dwellbook/platform/testing/memory_settings_store.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::platform {
namespace {

TEST(SettingsTest, DefaultsAnswerUntilAValueIsStoredAndAreNeverWritten) {
  auto store = std::make_unique<testing::MemorySettingsStore>();
  // The raw pointer lets the test look into the store after `settings` takes ownership; it lives
  // as long as `settings` does.
  auto* raw = store.get();
  Settings settings(std::move(store));
  settings.registerDefaults({{"showMenuBarIcon", true}, {"browserAccess", false}});

  EXPECT_TRUE(settings.flag("showMenuBarIcon"));
  EXPECT_FALSE(settings.contains("showMenuBarIcon"));
  // The default answered the read, but nothing was written to the store.
  EXPECT_FALSE(raw->read("showMenuBarIcon").has_value());

  settings.setValue("showMenuBarIcon", false);
  // A later launch registers the same defaults again: the user's choice stands.
  settings.registerDefaults({{"showMenuBarIcon", true}});
  EXPECT_FALSE(settings.flag("showMenuBarIcon"));

  // Removing the stored value brings the default true back.
  settings.remove("showMenuBarIcon");
  EXPECT_TRUE(settings.flag("showMenuBarIcon"));
  EXPECT_FALSE(settings.value("never.registered").isValid());
}

TEST(SettingsTest, ChangedFiresOnlyWhenTheValueReallyChanges) {
  auto settings = testing::memorySettings();
  QSignalSpy spy(settings.get(), &Settings::changed);
  settings->registerDefaults({{"browserAccess", false}});  // absent -> false
  settings->setValue("browserAccess", false);               // false -> false
  settings->setValue("browserAccess", true);                // false -> true
  settings->setValue("browserAccess", true);                // unchanged
  settings->remove("browserAccess");                        // back to the default
  settings->remove("browserAccess");                        // nothing stored
  // Three emissions: invalid to false on registering, false to true, and true back to false on the
  // first remove.
  ASSERT_EQ(spy.count(), 3);
  for (const auto& args : spy) EXPECT_EQ(args.at(0).toString(), "browserAccess");
}

TEST(SettingsTest, TypedReadsSurviveAnIniFileThatKeepsNoTypes) {
  util::testing::TempDir tmp;
  const QString file = QString::fromStdString((tmp / "settings.ini").string());
  {
    Settings settings(std::make_unique<QSettingsStore>(file));
    settings.setValue(keys::kCloudMacId, "0C6F3B1A-1111-4222-8333-944455556666");
    settings.setValue(keys::kCloudZoneReady, true);
    settings.setValue(keys::kCloudHeartbeat, 1741348800.25);
    // An empty text is stored, so `contains` is true below while `text` gives none.
    settings.setValue(keys::kCloudEnvironment, QString());
    settings.setValue("zero", 0);
  }
  Settings settings(std::make_unique<QSettingsStore>(file));
  EXPECT_EQ(settings.text(keys::kCloudMacId), "0C6F3B1A-1111-4222-8333-944455556666");
  EXPECT_TRUE(settings.flag(keys::kCloudZoneReady));
  // The heartbeat comes back as text and still parses to the same double.
  EXPECT_EQ(settings.number(keys::kCloudHeartbeat), 1741348800.25);
  EXPECT_EQ(settings.number("zero"), 0.0);
  EXPECT_FALSE(settings.flag("zero"));
  // An empty text is no text; a number is no flag-text and a text no number.
  EXPECT_EQ(settings.text(keys::kCloudEnvironment), std::nullopt);
  EXPECT_TRUE(settings.contains(keys::kCloudEnvironment));
  // The device id text does not parse as a number, so `number` gives none.
  EXPECT_EQ(settings.number(keys::kCloudMacId), std::nullopt);
  EXPECT_EQ(settings.number("absent"), std::nullopt);
  EXPECT_FALSE(settings.flag("absent"));
}

}  // namespace
}  // namespace dwellbook::platform
