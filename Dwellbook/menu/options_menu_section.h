// The options menu's copy in a QMenu (the tray's): one action per item of
// an OptionsMenu, inserted in the menu before a given action, kept in step
// with the model (titles, switch values, the status line while the menu is
// open, the hint coming and going). Choosing an action goes to the model;
// switches report only what the user does, never their first display.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

namespace dwellbook::menu {

class OptionsMenu;

class OptionsMenuSection final : public QObject {
  Q_OBJECT
 public:
  // Fills `menu` from `model`, before `before` (at the end when none). Both
  // must outlive the section; the actions are the menu's children and go
  // with the section.
  OptionsMenuSection(QMenu& menu, OptionsMenu& model, QAction* before = nullptr, QObject* parent = nullptr);
  ~OptionsMenuSection() override;

  // The section's actions, in the model's order.
  const QList<QPointer<QAction>>& actions() const { return actions_; }

 private:
  void rebuild();
  void clear();
  void update(int first, int last);

  QMenu& menu_;
  OptionsMenu& model_;
  QPointer<QAction> before_;
  QList<QPointer<QAction>> actions_;
};

}  // namespace dwellbook::menu
