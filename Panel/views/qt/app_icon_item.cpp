/*
 * Wraps the core AppIcon in a painted Qt Quick item. The icon and environment properties feed a
 * single AppIcon, which is built on the first reload and updated in place after that. Reloads wait
 * for componentComplete, so the properties set while QML creates the item lead to one build.
 */
#include "Panel/views/qt/app_icon_item.h"

#include <QPainter>

#include "Panel/views/qt/variant.h"

namespace panel::views {

AppIconItem::AppIconItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // paint passes the current appearance to the AppIcon, so a switch between light and dark needs a
  // repaint.
  connect(&appearance_, &AppearanceWatcher::darkChanged, this, [this] { update(); });
}

void AppIconItem::setIcon(const QVariant& icon) {
  if (icon == icon_) return;
  icon_ = icon;
  emit iconChanged();
  if (isComponentComplete()) reload();
}

void AppIconItem::setEnvironment(PanelEnvironment* environment) {
  if (environment == environment_) return;
  environment_ = environment;
  emit environmentChanged();
  if (isComponentComplete()) reload();
}

void AppIconItem::componentComplete() {
  QQuickPaintedItem::componentComplete();
  reload();
}

void AppIconItem::reload() {
  const auto icon = icon_.value<model::IconVm>();
  auto host = environment_ ? environment_->host() : nullptr;
  if (!view_) {
    view_ = std::make_unique<AppIcon>(icon, host);
    connect(view_.get(), &AppIcon::imageChanged, this, [this] {
      emit hasImageChanged();
      update();
    });
    view_->load();
  } else {
    view_->setHost(std::move(host));
    view_->setIcon(icon);
  }
  update();
}

void AppIconItem::paint(QPainter* painter) {
  if (!view_) return;
  // The largest centred square: a 100 × 60 item gets side 60, drawn from x 20.
  const double side = std::min(width(), height());
  view_->paint(*painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), appearance_.appearance());
}

}  // namespace panel::views
