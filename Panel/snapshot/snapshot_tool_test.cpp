// dwb-panel-snapshot end to end: a demo history is written and collected by
// dwb-demo, and the tool draws it to a PNG of the asked width whose corner
// has the panel's background and whose column holds a card, and the window
// of a first run with its preparing sheet.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

int run(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(program, args);
  if (!p.waitForFinished(120000)) return -1;
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(PanelSnapshotTool, DrawsTheDemoHistory) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  ASSERT_EQ(run(DWB_DEMO, {dir.path()}, env), 0);
  env.insert("HOME", dir.filePath("home"));
  const QString out = dir.filePath("day.png");
  ASSERT_EQ(run(DWB_PANEL_SNAPSHOT,
                {"--data", dir.filePath("data"), "--width", "520", "--out", out, "--device", "mac", "--mode", "day"},
                env),
            0);
  const QImage image(out);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 520);
  EXPECT_GT(image.height(), 600);
  EXPECT_EQ(image.pixelColor(2, 2), QColor(0xF2, 0xF2, 0xF7));  // panelBackground, light
  // A card (white) somewhere down the middle of the column.
  bool card = false;
  for (int y = 150; y < image.height() && !card; y += 10) card = image.pixelColor(260, y) == QColor(Qt::white);
  EXPECT_TRUE(card);

  // The window of a first run in the dark palette: the preparing sheet, dark
  // and opaque over the screen, with its white title and the accent bar.
  const QString first = dir.filePath("first.png");
  ASSERT_EQ(run(DWB_PANEL_SNAPSHOT,
                {"--data", dir.filePath("data"), "--width", "520", "--out", first, "--preparing", "--height", "600",
                 "--dark"},
                env),
            0);
  const QImage sheet(first);
  ASSERT_EQ(sheet.size(), QSize(520, 600));
  EXPECT_LT(sheet.pixelColor(2, 2).lightness(), 40);
  bool title = false, bar = false;
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x) {
      const QColor c = sheet.pixelColor(x, y);
      title = title || c.lightness() > 240;
      bar = bar || (c.blue() > 200 && c.red() < 60);
    }
  EXPECT_TRUE(title);
  EXPECT_TRUE(bar);

  // Bad input: a clear error and no picture.
  EXPECT_NE(run(DWB_PANEL_SNAPSHOT, {"--data", dir.filePath("data"), "--width", "12", "--out", dir.filePath("x.png")}, env),
            0);
  EXPECT_FALSE(QFile::exists(dir.filePath("x.png")));
  EXPECT_NE(run(DWB_PANEL_SNAPSHOT,
                {"--data", dir.filePath("data"), "--preparing", "--mode", "day", "--out", dir.filePath("x.png")}, env),
            0);
  EXPECT_FALSE(QFile::exists(dir.filePath("x.png")));
}

}  // namespace
