/*
 * Tests desktop-entry handling and findHost's search order, using files written into a temporary
 * folder. Covered are openFileCommand's expansion of Exec lines, readDesktopEntry's group and
 * escape handling, and the precedence rules. The configured program comes before the desktop
 * entries, the host's first id before its second, and the user's folder before the system's.
 * HostDirs makes a user and a system applications folder, writes entries into them and builds a
 * HostSearch that lists them user first.
 */
#include "Dwellbook/connect/mcp_host.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Dwellbook/connect/desktop_entry.h"
#include "Dwellbook/connect/testing/extension_fixture.h"

namespace dwellbook::connect {
namespace {

namespace fs = std::filesystem;

TEST(DesktopEntry, ExecLinesOpenTheFileWithoutAShell) {
  struct Case {
    const char* exec;
    std::optional<QStringList> command;
  };
  const QString file = QStringLiteral("/tmp/x y/Dwellbook.mcpb");
  // Each case pairs an Exec line with the expected program and arguments, or with nullopt when the
  // line cannot be read. The file path holds a space to show that it stays a single argument.
  const Case cases[] = {
      {"claude %u", QStringList{"claude", file}},
      {"/opt/Claude/claude --no-sandbox %F", QStringList{"/opt/Claude/claude", "--no-sandbox", file}},
      // No file code: the file goes last.
      {"claude", QStringList{"claude", file}},
      // Quoted words keep spaces and escaped characters; codes inside quotes
      // stay as they are.
      {R"("/opt/my apps/claude" "--title=a \"b\" \$c \\ %f" %f)",
       QStringList{"/opt/my apps/claude", R"(--title=a "b" $c \ %f)", file}},
      // %i with an icon, %c, %k, %% and deprecated codes.
      {"claude %i --name=%c %k 100%% %d %m %f", QStringList{"claude", "--icon", "claude-icon", "--name=Claude",
                                                             "/usr/share/applications/claude.desktop", "100%", file}},
      // A shell would run the second command; nothing here does.
      {"claude; rm -rf ~ %f", QStringList{"claude;", "rm", "-rf", "~", file}},
      {R"(claude "unclosed %f)", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // Name, Icon and location are filled in so that %c, %i and %k have values. In the codes case
    // %i becomes two words, "--icon" and the icon name, %k becomes the location, and %d and %m
    // produce nothing.
    DesktopEntry entry{.exec = QString::fromUtf8(c.exec), .tryExec = {}, .name = "Claude", .icon = "claude-icon",
                       .location = "/usr/share/applications/claude.desktop"};
    EXPECT_EQ(openFileCommand(entry, file), c.command) << c.exec;
  }
}

TEST(DesktopEntry, ReadsItsOwnGroupWithStringEscapes) {
  util::testing::TempDir tmp;
  const fs::path path = tmp / "claude.desktop";
  // The Exec lines under [Desktop Action New] and [Other] must be ignored, along with the
  // localized Name[de]. In [Desktop Entry] the \s escape becomes a space, while %U is kept for
  // openFileCommand.
  std::ofstream(path) << "# comment\n[Desktop Action New]\nExec=wrong\n"
                         "[Desktop Entry]\nType=Application\nName=Claude\nName[de]=Claude DE\n"
                         "Exec=/opt/Claude\\sDesktop/claude %U\nIcon=claude\n"
                         "[Other]\nExec=also wrong\n";
  auto entry = readDesktopEntry(path);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->exec, "/opt/Claude Desktop/claude %U");
  EXPECT_EQ(entry->name, "Claude");
  EXPECT_FALSE(entry->hidden);

  // An entry without an Exec line and a missing file both give no entry.
  std::ofstream(tmp / "none.desktop") << "[Desktop Entry]\nName=No program\n";
  EXPECT_FALSE(readDesktopEntry(tmp / "none.desktop"));
  EXPECT_FALSE(readDesktopEntry(tmp / "absent.desktop"));
}

struct HostDirs {
  testing::ExtensionFixture fx;
  fs::path user = fx.tmp / "home-share" / "applications";
  fs::path system = fx.tmp / "usr-share" / "applications";
  HostDirs() {
    fs::create_directories(user);
    fs::create_directories(system);
  }
  void entry(const fs::path& dir, const std::string& id, const std::string& body) const {
    std::ofstream(dir / id) << "[Desktop Entry]\nType=Application\nName=Claude\n" << body;
  }
  // The user folder is listed first, so an entry there hides the system's entry of the same id.
  HostSearch search(QString program = {}) const {
    return {std::move(program), {QString::fromStdString(user.string()), QString::fromStdString(system.string())}};
  }
};

TEST(McpHost, TheSettingFirstThenTheDesktopEntry) {
  HostDirs dirs;
  // With empty folders and no configured program, no host is found.
  EXPECT_FALSE(findHost(dirs.search()));

  dirs.entry(dirs.system, "claude-desktop.desktop", "Exec=/usr/bin/claude-desktop %u\n");
  auto host = findHost(dirs.search());
  ASSERT_TRUE(host);
  EXPECT_EQ(openCommand(*host, "/t/a.mcpb"), (QStringList{"/usr/bin/claude-desktop", "/t/a.mcpb"}));

  // The entry named after the host's identifier comes before the other.
  dirs.entry(dirs.system, "com.anthropic.claudefordesktop.desktop", "Exec=/opt/claude/bin/claude %f\n");
  // With both ids present, com.anthropic.claudefordesktop.desktop wins because it comes first in
  // kHostDesktopIds.
  EXPECT_EQ(openCommand(*findHost(dirs.search()), "/t/a.mcpb"), (QStringList{"/opt/claude/bin/claude", "/t/a.mcpb"}));

  // A program the user named wins when it is an executable file; a path
  // that is not falls back to the entries.
  const fs::path program = dirs.fx.script("bin/my-host", "true");
  const QString programPath = QString::fromStdString(program.string());
  EXPECT_EQ(openCommand(*findHost(dirs.search(programPath)), "/t/a.mcpb"), (QStringList{programPath, "/t/a.mcpb"}));
  // A configured path that does not exist is skipped rather than reported, and the search falls
  // back to the desktop entries.
  EXPECT_EQ(openCommand(*findHost(dirs.search(programPath + "-absent")), "/t/a.mcpb").front(),
            "/opt/claude/bin/claude");
}

TEST(McpHost, AnEntryTheUserHidOrWhoseProgramIsGoneCountsAsNotInstalled) {
  HostDirs dirs;
  dirs.entry(dirs.system, "claude-desktop.desktop", "Exec=claude-desktop %u\n");
  // The user's copy stands in front of the system's.
  dirs.entry(dirs.user, "claude-desktop.desktop", "Exec=claude-desktop %u\nHidden=true\n");
  // The hidden user copy ends the search for that id, even though the system copy would be usable,
  // because the first folder that holds an entry decides for it.
  EXPECT_FALSE(findHost(dirs.search()));

  // A TryExec program that cannot be found also makes the entry count as not installed.
  dirs.entry(dirs.user, "claude-desktop.desktop", "Exec=claude-desktop %u\nTryExec=/nonexistent/claude-desktop\n");
  EXPECT_FALSE(findHost(dirs.search()));

  // /bin/sh exists, so this TryExec passes, and the user's Exec line is used in place of the
  // system's.
  dirs.entry(dirs.user, "claude-desktop.desktop", "Exec=claude-desktop --user %u\nTryExec=/bin/sh\n");
  ASSERT_TRUE(findHost(dirs.search()));
  EXPECT_EQ(openCommand(*findHost(dirs.search()), "/f"), (QStringList{"claude-desktop", "--user", "/f"}));
}

}  // namespace
}  // namespace dwellbook::connect
