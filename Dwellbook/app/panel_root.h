// The panel window's root view. The panel's own root view (the screens'
// PanelView) is not part of this build yet; until it is, the window shows
// this stand-in: the screen's title, and on the dashboard the period and its
// headline figure, from the decoded view model. The QML file only lays the
// texts out; what it shows is decided here.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include "Panel/theme/appearance.h"

class QWidget;

namespace panel {
class PanelCore;
}
namespace dwellbook::menu {
class OptionsMenu;
}

namespace dwellbook::app {

class PanelRootModel final : public QObject {
  Q_OBJECT
  // "spinner" (no view model yet), "setup" or "dashboard".
  Q_PROPERTY(QString screen READ screen NOTIFY changed)
  // The screen's title; an ellipsis while there is no view model.
  Q_PROPERTY(QString title READ title NOTIFY changed)
  // The dashboard's headline and figure are shown.
  Q_PROPERTY(bool showsFigure READ showsFigure NOTIFY changed)
  Q_PROPERTY(QString caption READ caption NOTIFY changed)  // the period, or the setup screen's intro
  Q_PROPERTY(QString headline READ headline NOTIFY changed)
  Q_PROPERTY(QString figure READ figure NOTIFY changed)
  Q_PROPERTY(QColor background READ background NOTIFY changed)
  Q_PROPERTY(QColor primaryText READ primaryText NOTIFY changed)
  Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY changed)

 public:
  explicit PanelRootModel(panel::PanelCore& core, QObject* parent = nullptr);

  QString screen() const;
  QString title() const;
  bool showsFigure() const { return screen() == QLatin1String("dashboard"); }
  QString caption() const;
  QString headline() const;
  QString figure() const;
  QColor background() const;
  QColor primaryText() const;
  QColor secondaryText() const;

 signals:
  void changed();

 private:
  panel::PanelCore& core_;
  panel::AppearanceWatcher appearance_;
};

// The root view for `core`: a Qt Quick widget over the stand-in's QML, with
// the options button over `options` in its top right corner (none: no
// button).
QWidget* makePanelRootView(panel::PanelCore& core, QWidget* parent, menu::OptionsMenu* options = nullptr);

}  // namespace dwellbook::app
