/*
 * Draws the application icon and keeps a tray icon in step with the "show menu bar icon" setting
 * and the desktop's tray. The menu is built once in the constructor and outlives every icon, while
 * follow creates or destroys the QSystemTrayIcon each time the setting's key changes.
 */
#include "Dwellbook/app/tray.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "Dwellbook/platform/settings.h"
#include "Dwellbook/platform/settings_keys.h"
#include "Panel/theme/palette.h"
#include "Panel/theme/symbols.h"

namespace dwellbook::app {

namespace keys = platform::keys;

QIcon applicationIcon() {
  constexpr char32_t kHourglass = 0xE88B;  // the icon font's "hourglass_empty"
  const QString glyph = QString::fromUcs4(&kHourglass, 1);
  QIcon icon;
  // One pixmap per size, so the platform can pick a sharp one instead of scaling a single image.
  for (const int size : {16, 22, 32, 48, 64, 128, 256, 512}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(panel::symbolFont(size));
    painter.setPen(panel::palette::accentBlue.resolve(panel::Appearance::Light));
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

Tray::Tray(platform::Settings& settings, std::function<void(Command)> run, std::function<bool()> available,
           QObject* parent)
    : QObject(parent), settings_(settings), run_(std::move(run)), available_(std::move(available)) {
  // With no hook given, the tray's presence is asked of Qt at each follow.
  if (!available_) available_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
  menu_ = std::make_unique<QMenu>();
  fillMenu(*menu_, trayMenuItems(optionsMenuItems()), run_);
  connect(&settings_, &platform::Settings::changed, this, [this](const QString& key) {
    if (key == QLatin1String(keys::kShowMenuBarIcon)) follow();
  });
  follow();
}

Tray::~Tray() = default;

bool Tray::isShown() const { return icon_ && icon_->isVisible(); }

void Tray::follow() {
  const bool wanted = settings_.flag(keys::kShowMenuBarIcon) && available_();
  if (!wanted) {
    // Destroying the icon takes it out of the tray; the menu stays, owned by menu_.
    icon_.reset();
    return;
  }
  // An existing icon is kept, so repeated changes add no second icon or connection.
  if (icon_) return;
  icon_ = std::make_unique<QSystemTrayIcon>(applicationIcon());
  icon_->setToolTip(QStringLiteral("Dwellbook"));
  icon_->setContextMenu(menu_.get());
  connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    // Only a plain click opens the panel; other activations do nothing here.
    if (reason == QSystemTrayIcon::Trigger) run_(Command::OpenPanel);
  });
  icon_->show();
}

}  // namespace dwellbook::app
