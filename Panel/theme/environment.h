// Settings that outer views hand to inner ones without new view-model
// fields: the host for icons, the panel's look, an accessory view, and
// switches for the pickers, the update-now link, the data table and
// animations. Each PanelEnvironment is one scope: a value set on it hides the
// values of the scopes further out; a value it does not set is read from the
// outer scope, and where nobody set it, the default applies.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "Panel/core/protocols.h"

namespace panel {

// The panel's two looks; the Mac application always asks for `Mac`.
enum class Platform { Mac, Iphone };
// "mac" or "iphone", the value SetPlatform sends.
QString platformName(Platform platform);

class PanelEnvironment : public QObject {
  Q_OBJECT
  // The dashboard shows the day/week/month picker (default true).
  Q_PROPERTY(bool modePicker READ modePicker NOTIFY modePickerChanged)
  // The dashboard shows the all/iPhone/Mac picker (default true).
  Q_PROPERTY(bool devicePicker READ devicePicker NOTIFY devicePickerChanged)
  // The updated line shows its update-now link (default true).
  Q_PROPERTY(bool updateNowLink READ updateNowLink NOTIFY updateNowLinkChanged)
  // An extra view the host places in the panel header (default none).
  Q_PROPERTY(QObject* accessory READ accessory NOTIFY accessoryChanged)
  // Charts show their final heights at once, without growing in (default false).
  Q_PROPERTY(bool still READ still NOTIFY stillChanged)
  // The dashboard's data table starts open (default false).
  Q_PROPERTY(bool tableOpen READ tableOpen NOTIFY tableOpenChanged)
  // The look of the panel's views, "mac" or "iphone" (default "mac").
  Q_PROPERTY(QString platformName READ platformName NOTIFY platformChanged)

 public:
  // A scope inside `outer`, or the outermost one when `outer` is null.
  explicit PanelEnvironment(PanelEnvironment* outer = nullptr, QObject* parent = nullptr);

  bool modePicker() const;
  bool devicePicker() const;
  bool updateNowLink() const;
  QObject* accessory() const;
  // The host that icon views load images through; none where nobody set one.
  std::shared_ptr<PanelHost> host() const;
  bool still() const;
  bool tableOpen() const;
  Platform platform() const;
  QString platformName() const { return panel::platformName(platform()); }

  // Set a value for this scope and everything inside it.
  void setModePicker(bool on);
  void setDevicePicker(bool on);
  void setUpdateNowLink(bool on);
  void setAccessory(QObject* view);
  void setHost(std::shared_ptr<PanelHost> host);
  void setStill(bool on);
  void setTableOpen(bool on);
  void setPlatform(Platform platform);

 signals:
  // Emitted whenever the value read here changes, whether it was set here or
  // further out.
  void modePickerChanged();
  void devicePickerChanged();
  void updateNowLinkChanged();
  void accessoryChanged();
  void hostChanged();
  void stillChanged();
  void tableOpenChanged();
  void platformChanged();

 private:
  // Runs `set`, then emits `changed` where the value read changed: here, and
  // in inner scopes that read it from here.
  template <class Read, class Set>
  void change(Read read, Set set, void (PanelEnvironment::*changed)());

  QPointer<PanelEnvironment> outer_;
  std::optional<bool> modePicker_;
  std::optional<bool> devicePicker_;
  std::optional<bool> updateNowLink_;
  std::optional<QPointer<QObject>> accessory_;
  std::optional<std::shared_ptr<PanelHost>> host_;
  std::optional<bool> still_;
  std::optional<bool> tableOpen_;
  std::optional<Platform> platform_;
};

}  // namespace panel
