/*
 * Shows an Alert as an application-modal warning box that returns at once, deletes itself when
 * closed and passes the index of the chosen button to a callback. An empty button list gets a
 * single OK button.
 */
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "Dwellbook/connect/alerts.h"

namespace dwellbook::connect {

void MessageBoxAlerts::show(const Alert& alert, std::function<void(int chosen)> chosen) {
  auto* box = new QMessageBox(QMessageBox::Warning, alert.message, alert.message);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::ApplicationModal);
  box->setInformativeText(alert.informative);
  const QStringList titles = alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
  QList<QAbstractButton*> buttons;
  for (qsizetype i = 0; i < titles.size(); ++i) {
    // The first accepts; the others reject, the last of them answering
    // Escape and the close box.
    buttons << box->addButton(titles[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
  }
  // The first button becomes the default, and it is the one that accepts.
  box->setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
  box->setEscapeButton(buttons.back());
  QObject::connect(box, &QMessageBox::finished, box, [box, buttons, chosen = std::move(chosen)] {
    const qsizetype index = buttons.indexOf(box->clickedButton());
    // A close without a listed button, such as Escape or the close box, counts as the last button;
    // with two buttons that gives index 1.
    if (chosen) chosen(index < 0 ? int(buttons.size() - 1) : int(index));
  });
  box->open();
}

}  // namespace dwellbook::connect
