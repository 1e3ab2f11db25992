/*
 * Drives MessageBoxAlerts with real button clicks and the Escape key. Because open() returns
 * before anything is chosen, each case finds the visible box among the top-level widgets and then
 * waits for the callback.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "Dwellbook/connect/alerts.h"
#include "Panel/testing/qt_support.h"

namespace dwellbook::connect {
namespace {

QMessageBox* shownBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
  }
  return nullptr;
}

TEST(MessageBoxAlerts, AnswersWithTheButtonChosen) {
  MessageBoxAlerts alerts;
  struct Case {
    QStringList buttons;
    const char* press;  // a button's text, or "Escape"
    int chosen;
  };
  // Escape answers with the last button, and an empty list answers 0 for the OK button shown in
  // its place.
  const Case cases[] = {
      {{"Download Claude", "Cancel"}, "Download Claude", 0},
      {{"Download Claude", "Cancel"}, "Cancel", 1},
      {{"Download Claude", "Cancel"}, "Escape", 1},
      {{}, "OK", 0},
  };
  for (const Case& c : cases) {
    int chosen = -1;
    alerts.show({"Message", "Informative", c.buttons}, [&](int index) { chosen = index; });
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = shownBox()) != nullptr; }, panel::testing::kPatienceMs)) << c.press;
    EXPECT_EQ(box->text(), "Message");
    EXPECT_EQ(box->informativeText(), "Informative");
    if (QString(c.press) == "Escape") {
      QTest::keyClick(box, Qt::Key_Escape);
    } else {
      for (QAbstractButton* button : box->buttons()) {
        if (button->text() == c.press) button->click();
      }
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return chosen != -1; }, panel::testing::kPatienceMs)) << c.press;
    EXPECT_EQ(chosen, c.chosen) << c.press;
    // Lets pending events run so the closed box's deferred deletion happens before the next case
    // looks for a visible box.
    QTest::qWait(0);  // the box deletes itself
  }
}

}  // namespace
}  // namespace dwellbook::connect
