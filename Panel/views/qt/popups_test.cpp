// The panel's popups as a person sees them: a row's menu shows names as
// written, and the menus and the ⓘ tips take the panel's colours, light or
// dark with it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QTest>

#include "Panel/testing/qt_support.h"
#include "Panel/testing/view_fixture.h"
#include "Panel/views/testing/screens_harness.h"

namespace panel::views {
namespace {

using panel::testing::at;
using panel::testing::fullView;
using panel::testing::set;
using testing::ScreensHarness;

// Sets the application palette light or dark for its life, as a desktop
// does, and puts the one before back.
class SystemPalette {
 public:
  explicit SystemPalette(bool dark) : before_(QGuiApplication::palette()) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? Qt::black : Qt::white);
    palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    QGuiApplication::setPalette(palette);
  }
  ~SystemPalette() { QGuiApplication::setPalette(before_); }

 private:
  QPalette before_;
};

// The lightness of the window's pixel at `point` of `item` (item coordinates).
int lightnessAt(ScreensHarness& h, QQuickItem* item, QPointF point) {
  const QImage image = h.view->grabWindow();
  return image.pixelColor(item->mapToScene(point).toPoint()).lightness();
}

// The objects named `name` among the QObject children of the visible items
// under `root`: popups hang there, outside the item tree.
void popupsNamed(QQuickItem* root, const QString& name, QList<QObject*>& out) {
  if (!root->isVisible()) return;
  out << root->findChildren<QObject*>(name, Qt::FindDirectChildrenOnly);
  for (QQuickItem* child : root->childItems()) popupsNamed(child, name, out);
}
QObject* popupNamed(QQuickItem* root, const QString& name) {
  QList<QObject*> found;
  popupsNamed(root, name, found);
  return found.value(0);
}

// The text a menu entry shows: its label item's, when that is a plain text
// (the style's own label reads "&" as a mnemonic).
QString shownText(ScreensHarness& h, QQuickItem* entry) {
  QQuickItem* label = h.findIn(entry, "menuEntryText");
  return label && label->inherits("QQuickText") && label->property("textFormat").toInt() == Qt::PlainText
             ? label->property("text").toString()
             : QStringLiteral("<not a plain text>");
}

util::json::Value categoriesWithAmpersands() {
  auto doc = fullView();
  set(doc, {}, "setup", nullptr);
  set(doc, {}, "preparing", nullptr);
  set(doc, {"categories", "options", std::size_t{0}}, "label", util::json::Value("Health & Fitness"));
  set(doc, {"categories", "options", std::size_t{1}}, "label", util::json::Value("Games && Toys"));
  return doc;
}

TEST(RowMenu, ShowsNamesAsWritten) {
  ScreensHarness h;
  h.open(categoriesWithAmpersands());
  h.click(h.findIn(h.find("changedRow"), "rowMenu"));
  QQuickItem* social = h.find("menuEntry_social");
  QQuickItem* games = h.find("menuEntry_games");
  ASSERT_NE(social, nullptr);
  ASSERT_NE(games, nullptr);
  EXPECT_EQ(shownText(h, social), "Health & Fitness");
  EXPECT_EQ(shownText(h, games), "Games && Toys  \u2713");
  h.click(social);
  EXPECT_EQ(h.takeSent(), (std::vector<std::string>{R"({"SetCategory":{"category":"social","key":"com.example.chat"}})"}));
}

// The widest category checked: its title, check mark included, ends inside
// the menu's border at the smallest window and a wide one, and the menu
// stays inside the window; the border beside it is not drawn over.
TEST(RowMenu, TheWidestEntryAndItsCheckMarkFitInside) {
  auto doc = categoriesWithAmpersands();
  set(doc, {"categories", "options", std::size_t{1}}, "label", util::json::Value("Productivity & Finance"));
  for (int width : {520, 1000}) {
    SCOPED_TRACE(width);
    testing::HarnessOptions options;
    options.size = QSize(width, 560);
    ScreensHarness h(options);
    h.open(doc);
    QQuickItem* rowMenu = h.findIn(h.find("changedRow"), "rowMenu");
    h.click(rowMenu);
    QObject* menu = popupNamed(rowMenu, "rowMenuPopup");
    ASSERT_NE(menu, nullptr);
    auto* ground = menu->property("background").value<QQuickItem*>();
    ASSERT_NE(ground, nullptr);
    const QRectF frame = ground->mapRectToScene(QRectF(0, 0, ground->width(), ground->height()));
    EXPECT_GE(frame.left(), 0);
    EXPECT_LE(frame.right(), width);
    QQuickItem* checked = h.find("menuEntry_games");
    QQuickItem* title = h.findIn(checked, "menuEntryText");
    ASSERT_EQ(title->property("text").toString(), "Productivity & Finance  \u2713");
    const QRectF text = title->mapRectToScene(QRectF(0, 0, title->property("implicitWidth").toDouble(), title->height()));
    EXPECT_LT(text.right(), frame.right() - 1);
    // The border's column beside the title is the border's colour all along.
    const QImage shot = h.view->grabWindow();
    const int border = int(frame.right()) - 1;
    const QColor line = shot.pixelColor(border, int(frame.top()) + 4);
    for (int y = int(text.top()); y < int(text.bottom()); ++y) ASSERT_EQ(shot.pixelColor(border, y), line) << "at y " << y;
    h.key(Qt::Key_Escape);
  }
}

struct Look {
  const char* name;
  bool dark;
  friend void PrintTo(const Look& look, std::ostream* os) { *os << look.name; }
};

class PopupsFollowThePanel : public ::testing::TestWithParam<Look> {
 protected:
  // Dark: the ground is the dark card colour; light: white.
  void expectGround(int lightness, const char* what) const {
    if (GetParam().dark) EXPECT_LT(lightness, 60) << what;
    else EXPECT_GT(lightness, 200) << what;
  }
};

TEST_P(PopupsFollowThePanel, RowMenus) {
  SystemPalette palette(GetParam().dark);
  ScreensHarness h;
  h.open(categoriesWithAmpersands());
  for (const char* row : {"changedRow", "groupRow"}) {
    SCOPED_TRACE(row);
    QQuickItem* rowMenu = h.findIn(h.find(row), "rowMenu");
    h.click(rowMenu);
    QObject* menu = popupNamed(rowMenu, "rowMenuPopup");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->property("opened").toBool());
    // The right end of the first row holds no text: the menu's ground.
    QQuickItem* first = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0));
    ASSERT_NE(first, nullptr);
    expectGround(lightnessAt(h, first, QPointF(first->width() - 4, first->height() / 2)), "menu ground");
    QQuickItem* label = h.findIn(first, "menuEntryText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("color").value<QColor>().lightness() > 128, GetParam().dark) << "text on its ground";
    h.key(Qt::Key_Escape);
  }
}

TEST_P(PopupsFollowThePanel, InfoTips) {
  SystemPalette palette(GetParam().dark);
  ScreensHarness h;
  auto doc = fullView();
  set(doc, {}, "setup", nullptr);
  set(doc, {}, "categories", nullptr);
  set(doc, {}, "preparing", nullptr);
  h.open(doc);
  QObject* tip = popupNamed(h.view->contentItem(), "infoTip");
  ASSERT_NE(tip, nullptr);
  auto* button = qobject_cast<QQuickItem*>(tip->parent());
  ASSERT_NE(button, nullptr);
  // The pointer comes to rest on the ⓘ (from a corner: it may be where an
  // earlier test left it, and a move to where it is moves nothing).
  QTest::mouseMove(h.view.get(), QPoint(1, 1));
  QTest::mouseMove(h.view.get(), button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
  ASSERT_TRUE(panel::testing::spinUntil([&] { return tip->property("opened").toBool(); }));
  h.settle();
  auto* ground = tip->property("background").value<QQuickItem*>();
  ASSERT_NE(ground, nullptr);
  expectGround(lightnessAt(h, ground, QPointF(3, 3)), "tip ground");
  const QColor text = tip->property("contentItem").value<QQuickItem*>()->property("color").value<QColor>();
  EXPECT_EQ(text.lightness() > 128, GetParam().dark) << "text on its ground";
}

INSTANTIATE_TEST_SUITE_P(Looks, PopupsFollowThePanel, ::testing::Values(Look{"Light", false}, Look{"Dark", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panel::views
