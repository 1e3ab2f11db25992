// Screens: what the panel's QML binds to. It follows one PanelCore, turns
// each published view model into the plain values of the screens (the view
// model itself as maps, plus every decision of the rules/ functions), keeps
// the few pieces of view state that outlive a redraw (the period's last step
// direction, the table toggle, the hero's measured width), and turns the
// controls' actions into core events.
//
// A live Screens hands its events to PanelCore::dispatch; a still one (the
// snapshot) drops every event, so nothing it draws can reach the core.
#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

#include "Panel/core/panel_core.h"
#include "Panel/views/qt/foreign_types.h"
#include "Panel/theme/environment.h"

namespace panel::views {

class CategoryRowsModel;

class Screens : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the shell around its PanelCore")

  // "spinner" (no view model; "" when still), "setup" or "dashboard".
  Q_PROPERTY(QString screen READ screen NOTIFY changed)
  Q_PROPERTY(bool still READ still CONSTANT)
  // The view model as maps (null without one), and its dashboard alone.
  // Each is made on first read after a change; QML turns a read into a
  // script object, so a view reads either once per change.
  Q_PROPERTY(QVariant vm READ vm NOTIFY changed)
  Q_PROPERTY(QVariant dash READ dash NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  // The outer environment (host, still, accessory, switches) and the
  // dashboard column's, which adds the look.
  Q_PROPERTY(panel::PanelEnvironment* env READ env CONSTANT)
  Q_PROPERTY(panel::PanelEnvironment* dashEnv READ dashEnv CONSTANT)
  Q_PROPERTY(bool iphone READ iphone NOTIFY changed)

  // The dashboard's parts as the cards bind them (null without a
  // dashboard), each notified only when its values changed: a refresh that
  // changes one list converts and redraws that list alone, where a read of
  // `vm` converts the whole view model.
  Q_PROPERTY(QVariant chart READ chart NOTIFY chartChanged)
  Q_PROPERTY(QVariant legend READ legend NOTIFY legendChanged)
  Q_PROPERTY(QVariant table READ table NOTIFY tableChanged)
  Q_PROPERTY(QVariant list READ list NOTIFY listChanged)
  Q_PROPERTY(QVariant dist READ dist NOTIFY distChanged)
  Q_PROPERTY(QVariant pickups READ pickups NOTIFY pickupsChanged)

  Q_PROPERTY(QVariantMap frame READ frame NOTIFY frameChanged)
  Q_PROPERTY(QVariantMap body READ body NOTIFY bodyChanged)
  Q_PROPERTY(QVariantMap hero READ hero NOTIFY heroChanged)
  Q_PROPERTY(QVariantMap updatedLine READ updatedLine NOTIFY updatedLineChanged)
  Q_PROPERTY(QVariantMap categories READ categories NOTIFY categoriesChanged)
  Q_PROPERTY(panel::views::CategoryRowsModel* appRows READ appRows CONSTANT)
  Q_PROPERTY(panel::views::CategoryRowsModel* changedRows READ changedRows CONSTANT)
  Q_PROPERTY(QVariantMap setup READ setup NOTIFY setupChanged)
  Q_PROPERTY(QVariant preparing READ preparing NOTIFY preparingChanged)
  // What the preparing sheet shows: the record while there is one, then the
  // last one, through the sheet's fade-out.
  Q_PROPERTY(QVariant preparingSheet READ preparingSheet NOTIFY preparingSheetChanged)
  Q_PROPERTY(QVariantMap copyButton READ copyButton NOTIFY copyButtonChanged)
  // The header's donation link: {label, page}; an empty label: no link.
  Q_PROPERTY(QVariantMap donation READ donation NOTIFY donationChanged)

  // Motions keyed on the view model, in milliseconds, for the changes the
  // current view model brought (0 for the first one drawn, for one that
  // keeps the key, and while still). Each is set before the values it
  // animates change, and views read it when a change starts.
  // The body's spring, keyed on the body's animation key.
  Q_PROPERTY(int bodyMotionMs READ bodyMotionMs NOTIFY bodyMotionChanged)
  // The categories screen's spring, keyed on its device and the keys of its
  // changed list.
  Q_PROPERTY(int categoriesMotionMs READ categoriesMotionMs NOTIFY categoriesMotionChanged)

  // View state.
  Q_PROPERTY(int direction READ direction NOTIFY directionChanged)
  Q_PROPERTY(bool tableShown READ tableShown NOTIFY tableShownChanged)
  Q_PROPERTY(double sideWidth READ sideWidth WRITE setSideWidth NOTIFY sideWidthChanged)

 public:
  enum class Mode { Live, Still };
  // `env` is the scope the host set (none: defaults); a still Screens sets
  // `still` on a scope of its own.
  Screens(PanelCore& core, Mode mode, PanelEnvironment* env = nullptr, QObject* parent = nullptr);
  ~Screens() override;

  // The dashboard column's look (the Mac application always uses Mac).
  void setPlatform(Platform platform);
  // The current day for the day picker; the system's date when unset.
  void setToday(std::function<QDate()> today) { today_ = std::move(today); }

  QString screen() const;
  bool still() const { return mode_ == Mode::Still; }
  QVariant vm() const;
  QVariant dash() const;
  QString title() const;
  PanelEnvironment* env() const { return env_; }
  PanelEnvironment* dashEnv() const { return dashEnv_; }
  bool iphone() const { return dashEnv_->platform() == Platform::Iphone; }
  QVariant chart() const;
  QVariant legend() const;
  QVariant table() const;
  QVariant list() const;
  QVariant dist() const;
  QVariant pickups() const;
  QVariantMap frame() const { return frame_; }
  QVariantMap body() const { return body_; }
  QVariantMap hero() const { return hero_; }
  QVariantMap updatedLine() const { return updated_; }
  QVariantMap categories() const { return categories_; }
  CategoryRowsModel* appRows() const { return appRows_; }
  CategoryRowsModel* changedRows() const { return changedRows_; }
  QVariantMap setup() const { return setup_; }
  QVariant preparing() const { return preparing_; }
  QVariant preparingSheet() const { return preparingSheet_; }
  QVariantMap copyButton() const { return copy_; }
  QVariantMap donation() const;
  // The donation link the header shows: a setting of the application.
  void setDonation(const QString& label, const QUrl& page);
  int bodyMotionMs() const { return bodyMotionMs_; }
  int categoriesMotionMs() const { return categoriesMotionMs_; }
  int direction() const { return direction_; }
  bool tableShown() const;
  double sideWidth() const { return sideWidth_; }
  void setSideWidth(double width);

  // The panel's root: starts the core (once per core) and reports whether a
  // window of the application is active. Live only.
  Q_INVOKABLE void start();
  Q_INVOKABLE void setFocused(bool focused);

  // Actions of the controls. Each sends at most one event.
  Q_INVOKABLE void dashboardAppeared();  // {"SetPlatform": look}
  Q_INVOKABLE void pickDevice(const QString& value);
  Q_INVOKABLE void pickMode(const QString& value);
  Q_INVOKABLE void go(int step);  // also the swipe's and the arrow keys'
  Q_INVOKABLE void pressBanner();
  // The day picker (months count from 0, as the calendar's): the range's
  // {first, last, selected} days and the calendar's `locale` name; the
  // heading of a month; a step of the shown month {year, month, enabled,
  // color} (the steps stop at the range); a grid cell's look {inMonth,
  // selectable, selected, name, textColor, textOpacity}; and the pick itself
  // (nothing for the day already selected).
  Q_INVOKABLE QVariantMap dayRange() const;
  Q_INVOKABLE QString monthTitle(int year, int month) const;
  Q_INVOKABLE QVariantMap monthStep(int year, int month, int step) const;
  Q_INVOKABLE QVariantMap dayCell(int year, int month, int day, int shownYear, int shownMonth) const;
  // Selectable and not the day already selected: a pick sends SetAnchor.
  Q_INVOKABLE bool dayPickable(int year, int month, int day) const;
  Q_INVOKABLE bool pickDay(int year, int month, int day);
  Q_INVOKABLE void toggleTable();
  Q_INVOKABLE void switchList();
  Q_INVOKABLE void switchDist();
  Q_INVOKABLE void switchGroups();
  Q_INVOKABLE void updateNow();
  Q_INVOKABLE void pickCategoriesDevice(const QString& value);
  Q_INVOKABLE void closeCategories();
  // A row's menu pick and reset: `list` is "groups", "changed" or "apps";
  // `row` the row's index in it.
  Q_INVOKABLE void pickRow(const QString& list, int row, const QString& value);
  Q_INVOKABLE void resetRow(const QString& list, int row);
  Q_INVOKABLE void pressSetupButton(int step, int button);
  Q_INVOKABLE void continueSetup();
  Q_INVOKABLE void copyJson();
  // Any other event of the dashboard's cards ({"BarClicked": 3}, "ClearHour").
  Q_INVOKABLE void send(const QVariant& event);

 signals:
  // The view model changed: the screen, the maps of the view model, the
  // title and the look. Each group below has its own signal and is emitted
  // only when its values changed, so a refresh that changes one figure does
  // not rebuild every binding.
  void changed();
  void chartChanged();
  void legendChanged();
  void tableChanged();
  void listChanged();
  void distChanged();
  void pickupsChanged();
  void frameChanged();
  void bodyChanged();
  void heroChanged();
  void updatedLineChanged();
  void categoriesChanged();
  void setupChanged();
  void preparingChanged();
  void preparingSheetChanged();
  void copyButtonChanged();
  void donationChanged();
  void bodyMotionChanged();
  void categoriesMotionChanged();
  // The dashboard's period is about to change under the body's spring (the
  // old values are still shown): the period pane keeps the old stack to
  // move it out while the new one comes in.
  void periodChanging();
  void directionChanged();
  void tableShownChanged();
  void sideWidthChanged();

 private:
  void rebuild();
  void setDirection(int direction);
  // Sets the keyed motions for `vm` and tells the period pane, before any
  // value of `vm` is published.
  void prepareMotions(const model::ViewModel* vm, bool bodyShown);

  QPointer<PanelCore> core_;
  Mode mode_;
  PanelEnvironment* env_;
  PanelEnvironment* dashEnv_;
  CategoryRowsModel* appRows_;
  CategoryRowsModel* changedRows_;
  std::function<QDate()> today_;

  std::shared_ptr<const model::ViewModel> model_;
  mutable std::optional<QVariant> vmVariant_;
  mutable std::optional<QVariant> dashVariant_;

  // A part of the dashboard: its value, and the QML value made from it on
  // the first read after a change.
  template <class T>
  struct Part {
    std::optional<T> value;
    mutable std::optional<QVariant> shown;
  };
  template <class T>
  static QVariant read(const Part<T>& part);
  // Takes `next` and emits `changed` when it differs from the value held.
  template <class T>
  void take(Part<T>& part, std::optional<T> next, void (Screens::*changed)());
  Part<model::ChartVm> chart_;
  Part<QList<model::LegendItem>> legend_;
  Part<model::TableVm> table_;
  Part<model::ListVm> list_;
  Part<model::Dist> dist_;
  Part<model::Pickups> pickups_;
  QVariantMap frame_, body_, hero_, updated_, categories_, setup_, copy_;
  QVariant preparing_;
  QVariant preparingSheet_;
  QString donationLabel_;
  QUrl donationPage_;

  // The keys of what is drawn now, for the keyed motions; none while the
  // body (or the categories screen) is not shown.
  std::optional<QString> bodyKey_;
  std::optional<QString> period_;
  std::optional<QString> categoriesKey_;
  int bodyMotionMs_ = 0;
  int categoriesMotionMs_ = 0;

  int direction_ = 0;
  bool tableToggled_ = false;
  double sideWidth_ = 0;
  bool bodyShown_ = false;
};

}  // namespace panel::views
