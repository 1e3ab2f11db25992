// The square icon of an app or a category as a Qt Quick item: the panel
// core's AppIcon (image once fetched through the environment's host, else a
// symbol or letter tile), painted at the item's size.
#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "Panel/theme/app_icon.h"
#include "Panel/theme/appearance.h"
#include "Panel/theme/environment.h"

namespace panel::views {

class AppIconItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(AppIcon)
  // An IconVm as the screens hand it over.
  Q_PROPERTY(QVariant icon READ icon WRITE setIcon NOTIFY iconChanged)
  // The scope whose host images are fetched through (none: tiles only).
  Q_PROPERTY(panel::PanelEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
  Q_PROPERTY(bool hasImage READ hasImage NOTIFY hasImageChanged)

 public:
  explicit AppIconItem(QQuickItem* parent = nullptr);

  QVariant icon() const { return icon_; }
  void setIcon(const QVariant& icon);
  PanelEnvironment* environment() const { return environment_; }
  void setEnvironment(PanelEnvironment* environment);
  bool hasImage() const { return view_ && view_->hasImage(); }

  void paint(QPainter* painter) override;

 signals:
  void iconChanged();
  void environmentChanged();
  void hasImageChanged();

 protected:
  void componentComplete() override;

 private:
  void reload();

  QVariant icon_;
  QPointer<PanelEnvironment> environment_;
  std::unique_ptr<AppIcon> view_;
  AppearanceWatcher appearance_;
};

}  // namespace panel::views
