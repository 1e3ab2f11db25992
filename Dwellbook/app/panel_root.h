// The panel window's root view: the panel's own root (the screens'
// PanelView, which chooses the spinner, setup screen or dashboard and lays
// the preparing sheet over it) in a Qt Quick widget, drawn live from the
// process's one panel core, with the header's donation link this build
// names and the application's options button as the header's accessory.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace panel {
class PanelCore;
}
namespace dwellbook::menu {
class OptionsMenu;
}

namespace dwellbook::app {

// The donation link of the panel header: a setting of the build
// (DWB_DONATION_LABEL, DWB_DONATION_PAGE).
struct DonationLink {
  QString label;
  QUrl page;
};
DonationLink donationLink();

// The root view for `core`, with the options button over `options` as the
// accessory of the screens' headers (none: no button). QML that fails to
// load is logged and leaves the view empty.
QWidget* makePanelRootView(panel::PanelCore& core, QWidget* parent, menu::OptionsMenu* options = nullptr);

}  // namespace dwellbook::app
