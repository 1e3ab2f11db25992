/*
 * Mirrors an OptionsMenu as one QAction per row, inserted into a QMenu before `before_`. The
 * constructor builds every action, then follows the model: dataChanged rewrites the title and
 * check state of the rows it names, in place, while inserted or removed rows and a reset throw all
 * actions away and build them again. A chosen action calls back into the model by its row number,
 * and the menu's aboutToShow asks the model to refresh before the menu appears.
 */
#include "Dwellbook/menu/options_menu_section.h"

#include <QAction>
#include <QMenu>

#include "Dwellbook/menu/options_menu.h"

namespace dwellbook::menu {

OptionsMenuSection::OptionsMenuSection(QMenu& menu, OptionsMenu& model, QAction* before, QObject* parent)
    : QObject(parent), menu_(menu), model_(model), before_(before) {
  rebuild();
  connect(&model_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& first, const QModelIndex& last) { update(first.row(), last.row()); });
  // Each action's lambda holds a fixed row number, so when rows come or go (the hint's two rows,
  // say) the actions are rebuilt rather than patched, or they would call the wrong rows.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
    connect(&model_, signal, this, &OptionsMenuSection::rebuild);
  }
  connect(&model_, &QAbstractItemModel::modelReset, this, &OptionsMenuSection::rebuild);
  connect(&menu_, &QMenu::aboutToShow, &model_, &OptionsMenu::refresh);
}

OptionsMenuSection::~OptionsMenuSection() { clear(); }

void OptionsMenuSection::clear() {
  // The QPointer skips actions already destroyed elsewhere, and removing each one before deleting
  // it takes it out of the menu first.
  for (const QPointer<QAction>& action : std::as_const(actions_)) {
    if (!action) continue;
    menu_.removeAction(action);
    delete action.data();
  }
  actions_.clear();
}

void OptionsMenuSection::rebuild() {
  clear();
  for (int row = 0; row < model_.rowCount(); ++row) {
    const OptionsItem& item = *model_.item(row);
    auto* action = new QAction(&menu_);
    switch (item.kind) {
      case ItemKind::Divider: action->setSeparator(true); break;
      case ItemKind::Text: action->setEnabled(false); break;
      case ItemKind::Switch:
        action->setCheckable(true);
        // `triggered` comes from the user alone; `toggled` would also come
        // from setChecked below.
        connect(action, &QAction::triggered, &model_, [this, row](bool on) { model_.setChecked(row, on); });
        break;
      case ItemKind::Button:
        connect(action, &QAction::triggered, &model_, [this, row] { model_.trigger(row); });
        break;
    }
    menu_.insertAction(before_, action);
    actions_ << action;
  }
  // On an empty model this is update(0, -1), and the loop then does nothing.
  update(0, model_.rowCount() - 1);
}

void OptionsMenuSection::update(int first, int last) {
  // Clamping to 0 and to actions_.size() ignores any part of the range that has no action built
  // for it.
  for (int row = std::max(first, 0); row <= last && row < actions_.size(); ++row) {
    QAction* action = actions_[row];
    if (!action) continue;
    const QModelIndex index = model_.index(row);
    // Titles are plain text: "&" is not a mnemonic.
    action->setText(model_.data(index, OptionsMenu::TitleRole).toString().replace(u'&', QStringLiteral("&&")));
    // QAction::setChecked emits toggled but not triggered, so following the model runs no change
    // action.
    if (action->isCheckable()) action->setChecked(model_.data(index, OptionsMenu::SwitchedOnRole).toBool());
  }
}

}  // namespace dwellbook::menu
