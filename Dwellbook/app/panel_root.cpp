#include "Dwellbook/app/panel_root.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>

#include "Dwellbook/menu/options_button.h"
#include "Panel/core/panel_core.h"
#include "Panel/theme/palette.h"

namespace dwellbook::app {

PanelRootModel::PanelRootModel(panel::PanelCore& core, QObject* parent) : QObject(parent), core_(core) {
  connect(&core_, &panel::PanelCore::vmChanged, this, &PanelRootModel::changed);
  connect(&appearance_, &panel::AppearanceWatcher::darkChanged, this, &PanelRootModel::changed);
}

QString PanelRootModel::screen() const {
  const auto vm = core_.vm();
  if (!vm) return QStringLiteral("spinner");
  return vm->setup ? QStringLiteral("setup") : QStringLiteral("dashboard");
}

QString PanelRootModel::title() const {
  const auto vm = core_.vm();
  return vm ? vm->title() : QStringLiteral("…");
}

QString PanelRootModel::caption() const {
  const auto vm = core_.vm();
  if (!vm) return {};
  if (vm->setup) return vm->setup->intro;
  return vm->rangeLabel;
}

QString PanelRootModel::headline() const {
  const auto vm = core_.vm();
  if (!vm || vm->setup) return {};
  return vm->dash ? vm->dash->hero.label : vm->t.loading;
}

QString PanelRootModel::figure() const {
  const auto vm = core_.vm();
  if (!vm || vm->setup || !vm->dash) return {};
  return vm->dash->hero.value;
}

QColor PanelRootModel::background() const { return panel::palette::panelBackground.resolve(appearance_.appearance()); }
QColor PanelRootModel::primaryText() const { return panel::palette::primaryText.resolve(appearance_.appearance()); }
QColor PanelRootModel::secondaryText() const {
  return panel::palette::secondaryText.resolve(appearance_.appearance());
}

QWidget* makePanelRootView(panel::PanelCore& core, QWidget* parent, menu::OptionsMenu* options) {
  auto* view = new QQuickWidget(parent);
  view->setResizeMode(QQuickWidget::SizeRootObjectToView);
  auto* model = new PanelRootModel(core, view);
  auto* component = new QQmlComponent(view->engine(), QUrl(QStringLiteral("qrc:/dwellbook/app/PanelRoot.qml")),
                                      QQmlComponent::PreferSynchronous, view);
  QObject* root = component->createWithInitialProperties({{"root", QVariant::fromValue<QObject*>(model)}});
  if (root == nullptr) {
    qWarning("panel root: %s", qUtf8Printable(component->errorString()));
    return view;
  }
  view->setContent(component->url(), component, root);
  if (auto* slot = root->findChild<QQuickItem*>(QStringLiteral("optionsSlot")); slot && options) {
    menu::createOptionsButton(*view->engine(), *options, slot);
  }
  return view;
}

}  // namespace dwellbook::app
