#include "Dwellbook/app/panel_root.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtQml/qqmlextensionplugin.h>

#include "Dwellbook/menu/options_button.h"
#include "Panel/core/panel_core.h"
#include "Panel/theme/environment.h"
#include "Panel/views/qt/engine.h"
#include "Panel/views/qt/screens.h"

// The panel's screens are compiled into the application.
Q_IMPORT_QML_PLUGIN(Dwellbook_PanelPlugin)

#ifndef DWB_DONATION_LABEL
#define DWB_DONATION_LABEL ""
#endif
#ifndef DWB_DONATION_PAGE
#define DWB_DONATION_PAGE ""
#endif

namespace dwellbook::app {

DonationLink donationLink() {
  return {QString::fromUtf8(DWB_DONATION_LABEL), QUrl(QString::fromUtf8(DWB_DONATION_PAGE))};
}

QWidget* makePanelRootView(panel::PanelCore& core, QWidget* parent, menu::OptionsMenu* options) {
  auto* view = new QQuickWidget(parent);
  view->setResizeMode(QQuickWidget::SizeRootObjectToView);
  panel::views::prepareEngine(*view->engine());
  // The window's scope of the panel's settings; the screens add the host.
  auto* environment = new panel::PanelEnvironment(nullptr, view);
  auto* screens = new panel::views::Screens(core, panel::views::Screens::Mode::Live, environment, view);
  const DonationLink donation = donationLink();
  screens->setDonation(donation.label, donation.page);
  // The options button, made before the screens so each header takes it
  // when made; the view owns it wherever a header places it.
  if (options != nullptr) {
    if (QQuickItem* button = menu::createOptionsButton(*view->engine(), *options, nullptr)) {
      button->setParent(view);
      button->setObjectName(QStringLiteral("optionsButton"));
      environment->setAccessory(button);
    }
  }
  // Qt 6.4's QQuickWidget takes no initial properties: the root is made
  // here with its screens and handed over.
  auto* component = new QQmlComponent(view->engine(), QUrl(QStringLiteral("qrc:/qt/qml/Dwellbook/Panel/PanelView.qml")),
                                      QQmlComponent::PreferSynchronous, view);
  QObject* root = component->createWithInitialProperties({{"screens", QVariant::fromValue(screens)}});
  if (root == nullptr) {
    qWarning("panel root: %s", qUtf8Printable(component->errorString()));
    return view;
  }
  view->setContent(component->url(), component, root);
  return view;
}

}  // namespace dwellbook::app
