// The application's small rules, as tables: the store country, export file
// names, the autostart entry's Exec value, the settings pages, the category
// key of an icon path, the sync-restart command's settings, and the menus.
#include <gtest/gtest.h>

#include <QLocale>

#include "Dwellbook/app/category_artwork.h"
#include "Dwellbook/app/commands.h"
#include "Dwellbook/app/export_saver.h"
#include "Dwellbook/app/mac_host.h"
#include "Dwellbook/app/store_country.h"
#include "Dwellbook/app/sync_restart.h"
#include "Dwellbook/app/xdg_autostart.h"
#include "Dwellbook/platform/settings_keys.h"
#include "Dwellbook/platform/testing/memory_settings_store.h"

namespace dwellbook::app {
namespace {

using namespace std::chrono_literals;

// A locale's region comes back as its lower-cased two-letter code; a locale that names no region,
// such as C, gets "us".
TEST(StoreCountry, RegionLowerCasedOrUs) {
  EXPECT_EQ(storeCountry(QLocale(QLocale::German, QLocale::Germany)), "de");
  EXPECT_EQ(storeCountry(QLocale(QLocale::Turkish, QLocale::Turkey)), "tr");
  EXPECT_EQ(storeCountry(QLocale(QLocale::English, QLocale::UnitedKingdom)), "gb");
  EXPECT_EQ(storeCountry(QLocale::c()), "us");  // no region
}

// Both time points fall on the same UTC day, so both names carry the same date whatever the
// machine's zone; the prefix is used as given, with a hyphen and ".json" around the date.
TEST(ExportFileName, UsesTheUtcDate) {
  using std::chrono::seconds;
  const platform::Clock::TimePoint evening(seconds(1741391940));  // 2025-03-07 23:59 UTC
  EXPECT_EQ(exportFileName("dwellbook", evening), "dwellbook-2025-03-07.json");
  // 00:30 in Berlin on the 8th is still the 7th in UTC.
  const platform::Clock::TimePoint afterMidnightEast(seconds(1741390200));  // 2025-03-07 23:30 UTC
  EXPECT_EQ(exportFileName("dwellbook-full", afterMidnightEast), "dwellbook-full-2025-03-07.json");
}

TEST(DesktopExec, QuotesAndEscapesThePath) {
  EXPECT_EQ(desktopExec("/usr/bin/Dwellbook").value(), R"("/usr/bin/Dwellbook")");
  EXPECT_EQ(desktopExec("/opt/My Apps/Dwellbook").value(), R"("/opt/My Apps/Dwellbook")");
  EXPECT_EQ(desktopExec("/a$b`c\"d").value(), R"("/a\\$b\\`c\\"d")");
  EXPECT_EQ(desktopExec("/a\\b").value(), R"("/a\\\\b")");
  EXPECT_EQ(desktopExec("/100%/x").value(), R"("/100%%/x")");
  EXPECT_FALSE(desktopExec("/a\nb").has_value());
}

// Only these three keys map to a page; any other key, the empty one included, gives nothing rather
// than a guessed URL.
TEST(SettingsPanes, ThreeKnownPagesAndNothingElse) {
  EXPECT_EQ(settingsPaneUrl(u"fullDiskAccess").value(),
            "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles");
  EXPECT_EQ(settingsPaneUrl(u"screenTime").value(), "x-apple.systempreferences:com.apple.Screen-Time-Settings.extension");
  EXPECT_EQ(settingsPaneUrl(u"loginItems").value(), "x-apple.systempreferences:com.apple.LoginItems-Settings.extension");
  EXPECT_FALSE(settingsPaneUrl(u"iphoneSettings"));
  EXPECT_FALSE(settingsPaneUrl(u"macApp"));
  EXPECT_FALSE(settingsPaneUrl(u""));
}

// The key is what follows "category:", whose colon may be percent-encoded. An empty key, bytes
// that do not decode to UTF-8, and a path too short to hold the prefix all give an empty key.
TEST(CategoryArtwork, KeyOfIconPath) {
  EXPECT_EQ(categoryKeyOfIconPath("/icon/category%3Asocial"), "social");
  EXPECT_EQ(categoryKeyOfIconPath("/icon/category:games"), "games");
  EXPECT_EQ(categoryKeyOfIconPath("/icon/category%3A"), "");
  EXPECT_EQ(categoryKeyOfIconPath("/icon/category%FF%3Asocial"), "");  // not UTF-8
  EXPECT_EQ(categoryKeyOfIconPath("/icon/cat"), "");
}

// With nothing set there is no command and the timeout is 10 s. A timeout given as text is read in
// seconds, so "2.5" is 2500 ms, and a negative one falls back to 10 s.
TEST(SyncRestartCommand, FromTheSettings) {
  auto settings = platform::testing::memorySettings();
  EXPECT_TRUE(syncRestartCommand(*settings).argv.isEmpty());
  EXPECT_EQ(syncRestartCommand(*settings).timeout, 10s);

  settings->setValue(platform::keys::kSyncRestartCommand, QStringList{"systemctl", "--user", "usage-sync"});
  settings->setValue(platform::keys::kSyncRestartTimeout, "2.5");
  EXPECT_EQ(syncRestartCommand(*settings).argv, (QStringList{"systemctl", "--user", "usage-sync"}));
  EXPECT_EQ(syncRestartCommand(*settings).timeout, 2500ms);

  // One string is split on runs of spaces, and the spaces at either end are dropped.
  settings->setValue(platform::keys::kSyncRestartCommand, "  /usr/bin/sync-tool   --now ");  // one text: split
  settings->setValue(platform::keys::kSyncRestartTimeout, -1);
  EXPECT_EQ(syncRestartCommand(*settings).argv, (QStringList{"/usr/bin/sync-tool", "--now"}));
  EXPECT_EQ(syncRestartCommand(*settings).timeout, 10s);
}

// A divider becomes "—", so a whole menu compares as one list of titles.
std::vector<QString> titles(const std::vector<MenuItem>& items) {
  std::vector<QString> out;
  for (const MenuItem& i : items) out.push_back(i.kind == MenuItem::Kind::Divider ? QStringLiteral("—") : i.title);
  return out;
}

TEST(Menus, TrayAndMenuBarInOrder) {
  // With no options, the two dividers meet; options go between them, and Quit stays last with
  // Ctrl+Q.
  EXPECT_EQ(titles(trayMenuItems({})),
            (std::vector<QString>{"Open Dwellbook", "—", "—", "Quit Dwellbook"}));
  const MenuItem option{MenuItem::Kind::Action, "An option", {}, Command::CopyJson};
  EXPECT_EQ(titles(trayMenuItems({option})),
            (std::vector<QString>{"Open Dwellbook", "—", "An option", "—", "Quit Dwellbook"}));
  EXPECT_EQ(trayMenuItems({}).back().shortcut, QKeySequence("Ctrl+Q"));

  const std::vector<Menu> bar = menuBarMenus();
  ASSERT_EQ(bar.size(), 2u);
  EXPECT_EQ(bar[0].title, "Dwellbook");
  EXPECT_EQ(titles(bar[0].items), (std::vector<QString>{"Check for Updates…", "—", "Quit Dwellbook"}));
  EXPECT_EQ(bar[1].title, "Export");
  EXPECT_EQ(titles(bar[1].items),
            (std::vector<QString>{"Export JSON…", "Copy JSON", "—", "Export Full History…"}));
  EXPECT_EQ(bar[1].items[0].shortcut, QKeySequence("Ctrl+Shift+E"));
  EXPECT_EQ(bar[1].items[1].shortcut, QKeySequence("Ctrl+Shift+C"));
  // The fourth Export item, "Export Full History…", has no shortcut.
  EXPECT_TRUE(bar[1].items[3].shortcut.isEmpty());
}

}  // namespace
}  // namespace dwellbook::app
