/*
 * Composes the About box text as escaped rich text and shows it in a self-deleting, non-modal
 * QMessageBox.
 */
#include "Dwellbook/menu/about_box.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

namespace dwellbook::menu {

QString aboutCredits(const QUrl& productPage) {
  const QString address = productPage.toString();
  const QString name = productPage.host().isEmpty() ? address : productPage.host();
  return QStringLiteral("<p align=\"center\"><small>%1<br><a href=\"%2\">%3</a></small></p>")
      .arg(QStringLiteral("Keep every day of Screen Time.").toHtmlEscaped(), address.toHtmlEscaped(),
           name.toHtmlEscaped());
}

void showAboutBox(const QUrl& productPage) {
  const QString name = QApplication::applicationDisplayName();
  auto* box = new QMessageBox();
  // open() does not block, so the box deletes itself once it is closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowTitle(QStringLiteral("About ") + name);
  box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
  box->setTextFormat(Qt::RichText);
  box->setText(QStringLiteral("<p align=\"center\"><b>%1</b><br>%2</p>")
                   .arg(name.toHtmlEscaped(), QApplication::applicationVersion().toHtmlEscaped()) +
               aboutCredits(productPage));
  // Lets the credits link open in the browser; this step is skipped when the box's label is not
  // found.
  if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) label->setOpenExternalLinks(true);
  box->open();
  box->activateWindow();
}

}  // namespace dwellbook::menu
