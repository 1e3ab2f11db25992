/*
 * Each PanelEnvironment holds optional values of its own. For any value it has not set, it reads
 * the outer environment, down to fixed defaults at the outermost one. Setters store a local value
 * and signal only when the value read here changes. Outer changes are relayed as this scope's own
 * signals unless a local value hides them, so readers of any scope see each change that affects
 * them.
 */
#include "Panel/theme/environment.h"

namespace panel {

QString platformName(Platform platform) {
  return platform == Platform::Iphone ? QStringLiteral("iphone") : QStringLiteral("mac");
}

PanelEnvironment::PanelEnvironment(PanelEnvironment* outer, QObject* parent) : QObject(parent), outer_(outer) {
  if (outer == nullptr) return;
  // A change further out reaches this scope's readers as a change here.
  connect(outer, &PanelEnvironment::modePickerChanged, this, [this] { if (!modePicker_) emit modePickerChanged(); });
  connect(outer, &PanelEnvironment::devicePickerChanged, this,
          [this] { if (!devicePicker_) emit devicePickerChanged(); });
  connect(outer, &PanelEnvironment::updateNowLinkChanged, this,
          [this] { if (!updateNowLink_) emit updateNowLinkChanged(); });
  connect(outer, &PanelEnvironment::accessoryChanged, this, [this] { if (!accessory_) emit accessoryChanged(); });
  connect(outer, &PanelEnvironment::hostChanged, this, [this] { if (!host_) emit hostChanged(); });
  connect(outer, &PanelEnvironment::stillChanged, this, [this] { if (!still_) emit stillChanged(); });
  connect(outer, &PanelEnvironment::tableOpenChanged, this, [this] { if (!tableOpen_) emit tableOpenChanged(); });
  connect(outer, &PanelEnvironment::platformChanged, this, [this] { if (!platform_) emit platformChanged(); });
}

// Example: with no local value and no outer scope, modePicker() is true. Under an outer scope set
// to false, it reads false here too.
bool PanelEnvironment::modePicker() const { return modePicker_ ? *modePicker_ : outer_ ? outer_->modePicker() : true; }
bool PanelEnvironment::devicePicker() const {
  return devicePicker_ ? *devicePicker_ : outer_ ? outer_->devicePicker() : true;
}
bool PanelEnvironment::updateNowLink() const {
  return updateNowLink_ ? *updateNowLink_ : outer_ ? outer_->updateNowLink() : true;
}
QObject* PanelEnvironment::accessory() const {
  // accessory_ is a QPointer. Once the view is destroyed, data() gives null, and the local value
  // still hides the outer accessory.
  return accessory_ ? accessory_->data() : outer_ ? outer_->accessory() : nullptr;
}
std::shared_ptr<PanelHost> PanelEnvironment::host() const {
  return host_ ? *host_ : outer_ ? outer_->host() : nullptr;
}
bool PanelEnvironment::still() const { return still_ ? *still_ : outer_ ? outer_->still() : false; }
bool PanelEnvironment::tableOpen() const { return tableOpen_ ? *tableOpen_ : outer_ ? outer_->tableOpen() : false; }
Platform PanelEnvironment::platform() const {
  return platform_ ? *platform_ : outer_ ? outer_->platform() : Platform::Mac;
}

template <class Read, class Set>
void PanelEnvironment::change(Read read, Set set, void (PanelEnvironment::*changed)()) {
  // The effective value is compared before and after. Setting locally a value that was already
  // inherited from outside stores it but emits nothing.
  const auto before = read();
  set();
  if (read() != before) emit(this->*changed)();
}

void PanelEnvironment::setModePicker(bool on) {
  change([this] { return modePicker(); }, [&] { modePicker_ = on; }, &PanelEnvironment::modePickerChanged);
}
void PanelEnvironment::setDevicePicker(bool on) {
  change([this] { return devicePicker(); }, [&] { devicePicker_ = on; }, &PanelEnvironment::devicePickerChanged);
}
void PanelEnvironment::setUpdateNowLink(bool on) {
  change([this] { return updateNowLink(); }, [&] { updateNowLink_ = on; }, &PanelEnvironment::updateNowLinkChanged);
}
void PanelEnvironment::setAccessory(QObject* view) {
  change([this] { return accessory(); }, [&] { accessory_ = QPointer<QObject>(view); },
         &PanelEnvironment::accessoryChanged);
}
void PanelEnvironment::setHost(std::shared_ptr<PanelHost> host) {
  // this->host() is written out because the parameter named host hides the member function.
  // platform() below has the same need.
  change([this] { return this->host(); }, [&] { host_ = std::move(host); }, &PanelEnvironment::hostChanged);
}
void PanelEnvironment::setStill(bool on) {
  change([this] { return still(); }, [&] { still_ = on; }, &PanelEnvironment::stillChanged);
}
void PanelEnvironment::setTableOpen(bool on) {
  change([this] { return tableOpen(); }, [&] { tableOpen_ = on; }, &PanelEnvironment::tableOpenChanged);
}
void PanelEnvironment::setPlatform(Platform platform) {
  change([this] { return this->platform(); }, [&] { platform_ = platform; }, &PanelEnvironment::platformChanged);
}

}  // namespace panel
