// The options menu as one list model: the items of options_items.h with the
// switches' values (three settings and the login item), the cloud writer's
// status line and, while both icons are off, the hint. Both copies of the
// menu are built from it and follow it: the tray's (options_menu_section.h)
// and the panel's options button (qml/OptionsButton.qml).
//
// A switch's change action runs only when the user changes its value
// through `setChecked`, never when a copy is shown or follows a value
// changed elsewhere. Lives on the main thread.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <vector>

#include "Dwellbook/menu/options_actions.h"
#include "Dwellbook/menu/options_items.h"

namespace dwellbook::platform {
class Settings;
}
namespace dwellbook::cloud {
class CloudWriter;
}

namespace dwellbook::menu {

class OptionsMenu final : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the application makes the options menu")
  Q_PROPERTY(QString statusLine READ statusLine WRITE setStatusLine NOTIFY statusLineChanged)

 public:
  enum Role {
    KindRole = Qt::UserRole + 1,  // "kind": "button", "switch", "divider" or "text"
    TitleRole,                    // "title": the item's text; empty for dividers
    SwitchedOnRole,               // "switchedOn": a switch's value (false for the rest)
    CheckableRole,                // "checkable": a switch
    ActionableRole,               // "actionable": a button or a switch
    SeparatorRole,                // "separator": a divider
    CheckMarkRole,                // "checkMark": "✓" for a switch that is on, else empty
  };

  // `settings` holds "showMenuBarIcon", "showDockIcon" and "browserAccess"
  // (registered defaults true, true, false) and must outlive the model.
  // The login item is read now, through `actions.loginItemEnabled`.
  OptionsMenu(platform::Settings& settings, OptionsActions actions, std::uint16_t serverPort = kBrowserPort,
              QObject* parent = nullptr);
  ~OptionsMenu() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The item at `row`, or none outside the list.
  const OptionsItem* item(int row) const;
  // The row of the first item with `id`; -1 when the list has none.
  int row(ItemId id) const;
  // A switch's value now.
  bool switchedOn(ItemId id) const;

  // The height of the row at `row` in the panel's copy: a divider's thin
  // line, the natural height of the rest (the panel's copy gives its text's
  // height and padding).
  Q_INVOKABLE int rowHeight(int row, int naturalHeight) const;
  // The same, the natural height being the text's and the padding above and
  // below it (whole pixels, as QML gives an int), not the style's taller minimum.
  Q_INVOKABLE int rowHeight(int row, qreal textHeight, qreal topPadding, qreal bottomPadding) const;
  // How far a row's title stands in from the row's padding: past the check
  // mark and its spacing in a switch, nothing in a button or a line of text.
  Q_INVOKABLE static qreal titleInset(bool checkable, qreal markWidth, qreal spacing);

  // A copy is about to be shown: reads the login item again, as a fresh
  // view would. Changes no setting and runs no action.
  Q_INVOKABLE void refresh();
  // The button at `row` was chosen: runs its action. Other rows do nothing.
  Q_INVOKABLE void trigger(int row);
  // The user set the switch at `row` to `on`: stores the value and, when it
  // changed, runs the switch's change action. Other rows do nothing.
  Q_INVOKABLE void setChecked(int row, bool on);

  // The status line shown: the problem while there is one, else the line set.
  QString statusLine() const { return problem_.isEmpty() ? statusLine_ : problem_; }
  void setStatusLine(const QString& line);
  // A failure the person must see in place of the status line while it
  // lasts (the history not being saved); empty: none.
  void setProblem(const QString& problem);
  // Shows `writer`'s status line from now on, updating while a copy is open.
  void followStatusLine(const cloud::CloudWriter& writer);

  // The address "Open in Browser" opens.
  QUrl browserUrl() const { return menu::browserUrl(port_); }

 signals:
  void statusLineChanged();

 private:
  bool noIcons() const;
  void settingChanged(const QString& key);
  void itemChanged(ItemId id);
  void updateHint();
  // Tells the copies when the status line shown differs from `before`.
  void statusShown(const QString& before);

  platform::Settings& settings_;
  OptionsActions actions_;
  std::uint16_t port_;
  bool login_ = false;
  QString statusLine_;
  QString problem_;
  std::vector<OptionsItem> items_;
};

}  // namespace dwellbook::menu
