#include "Panel/views/qt/screens.h"

#include <QDate>
#include <QJSValue>

#include "Panel/views/qt/category_rows_model.h"
#include "Panel/views/qt/variant.h"
#include "Panel/views/rules/categories_rules.h"
#include "Panel/views/rules/dashboard_rules.h"
#include "Panel/views/rules/day_range.h"
#include "Panel/views/rules/hero_text.h"
#include "Panel/views/rules/motion.h"
#include "Panel/views/rules/setup_rules.h"

namespace panel::views {

namespace {

QVariant orNull(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant::fromValue(nullptr); }

QVariantList optionsVariant(const QList<PickerOption>& options) {
  QVariantList out;
  for (const auto& o : options) out.append(QVariantMap{{"value", o.value}, {"label", o.label}});
  return out;
}

QVariant wordingVariant(const std::optional<QString>& text) {
  if (!text) return QVariant::fromValue(nullptr);
  const auto w = heroChangeWording(*text);
  return QVariantMap{{"up", w.up}, {"wordings", w.wordings}};
}

QVariantMap frameOf(const model::ViewModel& vm, const PanelEnvironment& env, bool iphone) {
  const auto& t = vm.t;
  return {{"title", t.title},
          {"showsDevicePicker", env.devicePicker()},
          {"showsModePicker", iphone ? env.modePicker() : true},
          {"device", vm.device},
          {"deviceOptions", optionsVariant(deviceOptions(t))},
          {"mode", vm.mode},
          {"modeOptions", optionsVariant(modeOptions(t))},
          {"modeFill", iphone},
          {"banner", orNull(vm.banner)},
          {"bannerButton", orNull(bannerButtonLabel(vm))},
          {"hasDash", vm.dash.has_value()},
          {"loading", t.loading},
          {"showsCategories", vm.categories.has_value()},
          {"rangeLabel", vm.rangeLabel},
          {"prevEnabled", !vm.prevDisabled.value_or(false)},
          {"nextEnabled", !vm.nextDisabled},
          {"prevLabel", t.prev},
          {"nextLabel", t.next},
          {"pickerEnabled", vm.anchor.has_value()}};
}

QVariantMap bodyOf(const model::ViewModel& vm, const model::Dashboard& d, bool iphone) {
  const auto& t = vm.t;
  QVariantList checks;
  for (const auto& line : d.check)
    checks.append(QVariantMap{{"k", line.k},
                              {"v", line.v},
                              {"info", orNull(checkInfo(line, t.infos))},
                              {"valueFirst", checkValuePriority(line.v) > 1}});
  const auto groups = groupsSwitch(vm);
  return {{"periodText", periodText(vm, d)},
          {"animationKey", bodyAnimationKey(vm, d)},
          {"mostUsed", t.mostUsed},
          {"clearFilter", t.clearFilter},
          {"listSwitch", modeSwitch(vm.listMode, "SetListMode", t).title},
          {"timeOfDay", t.timeOfDay},
          {"distSwitch", modeSwitch(vm.distMode, "SetDistMode", t).title},
          {"showTable", t.showTable},
          {"groupsSwitch", groups ? QVariant(groups->title) : QVariant::fromValue(nullptr)},
          {"showsPickups", d.pickups.has_value()},
          {"pickups", t.pickups},
          {"pickupsInfo", orNull(pickupsInfo(vm))},
          {"pickupsNote", orNull(pickupsNote(vm))},
          {"showsNotifications", showsNotificationsNote(vm)},
          {"notifications", orNull(t.notifications)},
          {"notificationsText", t.infos ? QVariant(t.infos->notifications) : QVariant::fromValue(nullptr)},
          {"dataCheck", t.dataCheck},
          {"checks", checks},
          {"updatedInset", iphone ? 14 : 18}};
}

QVariantMap heroOf(const model::ViewModel& vm, const model::Hero& h) {
  QVariantMap out{{"label", h.label},
                  {"value", h.value},
                  {"delta", h.delta.isEmpty() ? QStringLiteral(" ") : h.delta},
                  {"info", orNull(heroInfo(vm))},
                  {"mainChange", wordingVariant(mainChangeText(h.delta))},
                  {"side", QVariant::fromValue(nullptr)}};
  if (h.side) {
    out["side"] = QVariantMap{
        {"label", h.side->label},
        {"value", h.side->value},
        {"change", wordingVariant(h.side->delta.isEmpty() ? std::nullopt : std::optional(h.side->delta))}};
  }
  return out;
}

QVariantMap setupOf(const model::SetupVm& s) {
  QVariantList steps;
  for (const auto& step : s.steps) {
    const auto look = stepStatusLook(step.status);
    QVariantList buttons;
    for (const auto& b : step.buttons) buttons.append(QVariantMap{{"label", b.label}, {"primary", b.primary}});
    steps.append(QVariantMap{{"title", step.title},
                             {"symbol", stepSymbol(step.icon)},
                             {"tint", stepTint(step.tint)},
                             {"statusLabel", step.statusLabel},
                             {"checkmark", look.checkmark},
                             {"statusColor", look.color},
                             {"opacity", look.opacity},
                             {"lines", step.lines},
                             {"buttons", buttons}});
  }
  return {{"title", s.title},   {"intro", s.intro},
          {"steps", steps},     {"ready", s.ready},
          {"continueLabel", s.continueLabel}, {"checking", s.checking},
          {"animationKey", setupAnimationKey(s).join(u'|')}};
}

QVariantMap categoriesOf(const model::CategoriesVm& c, const model::Labels& t) {
  QVariantList changed;
  for (const auto& row : c.changed) changed.append(categoryRowVariant(row, c.options));
  QVariantList groups;
  if (showsGroups(c))
    for (const auto& row : *c.groups) groups.append(groupRowVariant(row, *c.groupOptions));
  QStringList changedKeys;
  for (const auto& row : c.changed) changedKeys.append(row.key);
  return {{"title", c.title},
          {"done", c.done},
          {"device", orNull(c.device)},
          {"deviceOptions", optionsVariant(categoriesDeviceOptions(t))},
          {"showsGroups", showsGroups(c)},
          {"groupsTitle", groupsTitle(c)},
          {"groups", groups},
          {"changedTitle", c.changedTitle},
          {"changedEmpty", c.changedEmpty},
          {"changed", changed},
          {"changedKeys", changedKeys.join(u'\n')},
          {"appsTitle", c.appsTitle},
          {"loading", orNull(c.loading)},
          {"reset", c.reset}};
}

}  // namespace

Screens::Screens(PanelCore& core, Mode mode, PanelEnvironment* env, QObject* parent)
    : QObject(parent),
      core_(&core),
      mode_(mode),
      env_(new PanelEnvironment(env, this)),
      dashEnv_(new PanelEnvironment(env_, this)),
      appRows_(new CategoryRowsModel(this)),
      changedRows_(new CategoryRowsModel(this)),
      today_([] { return QDate::currentDate(); }) {
  env_->setHost(core.host());
  if (mode == Mode::Still) env_->setStill(true);
  dashEnv_->setPlatform(Platform::Mac);
  connect(&core, &PanelCore::vmChanged, this, &Screens::rebuild);
  for (auto signal : {&PanelEnvironment::devicePickerChanged, &PanelEnvironment::modePickerChanged,
                      &PanelEnvironment::updateNowLinkChanged, &PanelEnvironment::platformChanged,
                      &PanelEnvironment::tableOpenChanged})
    connect(dashEnv_, signal, this, &Screens::rebuild);
  rebuild();
}

Screens::~Screens() = default;

void Screens::setPlatform(Platform platform) { dashEnv_->setPlatform(platform); }

QString Screens::screen() const {
  if (!model_) return still() ? QString() : QStringLiteral("spinner");
  return model_->setup ? QStringLiteral("setup") : QStringLiteral("dashboard");
}

QVariant Screens::vm() const {
  if (!vmVariant_) vmVariant_ = model_ ? toVariant(*model_) : QVariant::fromValue(nullptr);
  return *vmVariant_;
}

QVariant Screens::dash() const {
  if (!dashVariant_) dashVariant_ = model_ ? toVariant(model_->dash) : QVariant::fromValue(nullptr);
  return *dashVariant_;
}

QString Screens::title() const { return model_ ? model_->title() : QString(); }

bool Screens::tableShown() const { return tableToggled_ != dashEnv_->tableOpen(); }

namespace {
// Replaces `slot` with `value` and emits `signal` when they differ.
template <class T>
void update(Screens* self, T& slot, T value, void (Screens::*signal)()) {
  if (slot == value) return;
  slot = std::move(value);
  emit(self->*signal)();
}
}  // namespace

namespace {
QString categoriesKey(const model::CategoriesVm& c) {
  QStringList parts{c.device.value_or(QString())};
  for (const auto& row : c.changed) parts.append(row.key);
  return parts.join(u'\n');
}
}  // namespace

void Screens::prepareMotions(const model::ViewModel* vm, bool bodyShown) {
  const bool still = env_->still();
  std::optional<QString> bodyKey, period, categories;
  if (bodyShown) {
    bodyKey = bodyAnimationKey(*vm, *vm->dash);
    period = periodText(*vm, *vm->dash);
  }
  if (vm && vm->categories) categories = categoriesKey(*vm->categories);

  const int bodyMs = bodyKey ? keyedMotionMs(motion::body, bodyKey_, *bodyKey, still) : 0;
  const int categoriesMs = categories ? keyedMotionMs(motion::categories, categoriesKey_, *categories, still) : 0;
  const bool periodMoves = bodyMs > 0 && period_ && period != period_;
  bodyKey_ = std::move(bodyKey);
  period_ = std::move(period);
  categoriesKey_ = std::move(categories);
  update(this, bodyMotionMs_, bodyMs, &Screens::bodyMotionChanged);
  update(this, categoriesMotionMs_, categoriesMs, &Screens::categoriesMotionChanged);
  if (periodMoves) emit periodChanging();
}

void Screens::rebuild() {
  model_ = core_ ? core_->vm() : nullptr;
  vmVariant_.reset();
  dashVariant_.reset();
  const bool bodyShown = model_ && model_->dash && !model_->categories;
  prepareMotions(model_.get(), bodyShown);
  QVariantMap frame, body, hero, updated, categories, setup, copy;
  QVariant preparing = QVariant::fromValue(nullptr);
  if (model_) {
    const model::ViewModel& vm = *model_;
    frame = frameOf(vm, *dashEnv_, iphone());
    if (bodyShown) {
      body = bodyOf(vm, *vm.dash, iphone());
      hero = heroOf(vm, vm.dash->hero);
    }
    const auto line = views::updatedLine(vm, dashEnv_->updateNowLink());
    updated = {{"updated", orNull(line.updated)},
               {"spinner", line.spinner},
               {"link", line.link},
               {"linkText", line.linkText},
               {"linkEnabled", line.linkEnabled}};
    if (vm.categories) {
      categories = categoriesOf(*vm.categories, vm.t);
      changedRows_->setRows(vm.categories->changed, vm.categories->options);
      appRows_->setRows(vm.categories->apps, vm.categories->options);
    } else {
      changedRows_->setRows({}, {});
      appRows_->setRows({}, {});
    }
    if (vm.setup) setup = setupOf(*vm.setup);
    if (vm.preparing) preparing = toVariant(*vm.preparing);
    copy = {{"shown", !vm.setup.has_value()},
            {"label", vm.copy.label},
            {"disabled", vm.copy.disabled},
            {"hint", vm.t.copyHint}};
  } else {
    changedRows_->setRows({}, {});
    appRows_->setRows({}, {});
  }
  // The body's own state lives while it is on screen.
  if (!bodyShown && tableToggled_) {
    tableToggled_ = false;
    emit tableShownChanged();
  }
  if (!model_ || model_->setup) setDirection(0);
  bodyShown_ = bodyShown;
  emit changed();
  const model::Dashboard* dash = model_ && model_->dash ? &*model_->dash : nullptr;
  auto part = [&](auto member) {
    using T = std::remove_cvref_t<decltype(dash->*member)>;
    return dash ? std::optional<T>(dash->*member) : std::nullopt;
  };
  take(chart_, part(&model::Dashboard::chart), &Screens::chartChanged);
  take(legend_, part(&model::Dashboard::legend), &Screens::legendChanged);
  take(table_, part(&model::Dashboard::table), &Screens::tableChanged);
  take(list_, part(&model::Dashboard::list), &Screens::listChanged);
  take(dist_, part(&model::Dashboard::dist), &Screens::distChanged);
  take(pickups_, dash ? dash->pickups : std::nullopt, &Screens::pickupsChanged);
  update(this, frame_, std::move(frame), &Screens::frameChanged);
  update(this, body_, std::move(body), &Screens::bodyChanged);
  update(this, hero_, std::move(hero), &Screens::heroChanged);
  update(this, updated_, std::move(updated), &Screens::updatedLineChanged);
  update(this, categories_, std::move(categories), &Screens::categoriesChanged);
  update(this, setup_, std::move(setup), &Screens::setupChanged);
  update(this, preparing_, std::move(preparing), &Screens::preparingChanged);
  // The sheet fades out after its record has gone, showing the last one.
  if (model_ && model_->preparing) update(this, preparingSheet_, preparing_, &Screens::preparingSheetChanged);
  update(this, copy_, std::move(copy), &Screens::copyButtonChanged);
  emit tableShownChanged();
}

QVariantMap Screens::donation() const { return {{"label", donationLabel_}, {"page", donationPage_}}; }

void Screens::setDonation(const QString& label, const QUrl& page) {
  if (label == donationLabel_ && page == donationPage_) return;
  donationLabel_ = label;
  donationPage_ = page;
  emit donationChanged();
}

template <class T>
QVariant Screens::read(const Part<T>& part) {
  if (!part.shown) part.shown = part.value ? toVariant(*part.value) : QVariant::fromValue(nullptr);
  return *part.shown;
}

template <class T>
void Screens::take(Part<T>& part, std::optional<T> next, void (Screens::*changed)()) {
  if (part.value == next) return;
  part.value = std::move(next);
  part.shown.reset();
  emit(this->*changed)();
}

QVariant Screens::chart() const { return read(chart_); }
QVariant Screens::legend() const { return read(legend_); }
QVariant Screens::table() const { return read(table_); }
QVariant Screens::list() const { return read(list_); }
QVariant Screens::dist() const { return read(dist_); }
QVariant Screens::pickups() const { return read(pickups_); }

void Screens::setSideWidth(double width) {
  if (width == sideWidth_) return;
  sideWidth_ = width;
  emit sideWidthChanged();
}

void Screens::setDirection(int direction) {
  if (direction == direction_) return;
  direction_ = direction;
  emit directionChanged();
}

void Screens::send(const QVariant& event) {
  if (mode_ == Mode::Still || !core_) return;
  // A JS object from QML ({"BarClicked": 3}) arrives wrapped; the core takes
  // plain maps.
  if (event.metaType() == QMetaType::fromType<QJSValue>()) {
    core_->dispatch(event.value<QJSValue>().toVariant());
    return;
  }
  core_->dispatch(event);
}

void Screens::start() {
  if (mode_ == Mode::Live && core_) core_->start();
}

void Screens::setFocused(bool focused) {
  if (mode_ == Mode::Live && core_) core_->setFocused(focused);
}

void Screens::dashboardAppeared() {
  send(namedEvent(QStringLiteral("SetPlatform"), platformName(dashEnv_->platform())));
}

void Screens::pickDevice(const QString& value) {
  setDirection(0);
  send(namedEvent(QStringLiteral("SetDevice"), value));
}

void Screens::pickMode(const QString& value) {
  setDirection(0);
  send(namedEvent(QStringLiteral("SetMode"), value));
}

void Screens::go(int step) {
  if (!model_) return;
  const auto event = periodStepEvent(*model_, step);
  if (!event) return;
  setDirection(step);
  send(*event);
}

void Screens::pressBanner() {
  if (!model_) return;
  if (const auto event = bannerEvent(*model_)) send(*event);
}

QVariantMap Screens::dayRange() const {
  if (!model_) return {};
  const auto range = views::dayRange(model_->anchor, model_->firstDay, model_->today, today_());
  auto ymd = [](const QDate& d) { return QVariantMap{{"year", d.year()}, {"month", d.month() - 1}, {"day", d.day()}}; };
  return {{"first", ymd(range.first)}, {"last", ymd(range.last)}, {"selected", ymd(range.selected)}};
}

bool Screens::daySelectable(int year, int month, int day) const {
  if (!model_) return false;
  const QDate date(year, month + 1, day);
  return date.isValid() && views::dayRange(model_->anchor, model_->firstDay, model_->today, today_()).contains(date);
}

bool Screens::monthHasDays(int year, int month) const {
  if (!model_) return false;
  const QDate first = QDate(year, 1, 1).addMonths(month);
  const auto range = views::dayRange(model_->anchor, model_->firstDay, model_->today, today_());
  return first <= range.last && first.addMonths(1) > range.first;
}

bool Screens::dayPickable(int year, int month, int day) const {
  if (!model_) return false;
  const QDate date(year, month + 1, day);  // months from 0, as QML's dates count them
  const auto range = views::dayRange(model_->anchor, model_->firstDay, model_->today, today_());
  return date.isValid() && range.contains(date) && date != range.selected;
}

bool Screens::pickDay(int year, int month, int day) {
  if (!dayPickable(year, month, day)) return false;
  const QDate date(year, month + 1, day);
  send(namedEvent(QStringLiteral("SetAnchor"), formatDay(date)));
  return true;
}

void Screens::toggleTable() {
  tableToggled_ = !tableToggled_;
  emit tableShownChanged();
}

void Screens::switchList() {
  if (model_) send(modeSwitch(model_->listMode, QStringLiteral("SetListMode"), model_->t).event);
}

void Screens::switchDist() {
  if (model_) send(modeSwitch(model_->distMode, QStringLiteral("SetDistMode"), model_->t).event);
}

void Screens::switchGroups() {
  if (!model_) return;
  if (const auto link = groupsSwitch(*model_)) send(link->event);
}

void Screens::updateNow() {
  if (model_ && views::updatedLine(*model_, dashEnv_->updateNowLink()).linkEnabled)
    send(QStringLiteral("UpdateNow"));
}

void Screens::pickCategoriesDevice(const QString& value) {
  send(namedEvent(QStringLiteral("SetCategoriesDevice"), value));
}

void Screens::closeCategories() {
  if (model_ && model_->categories) send(QStringLiteral("CloseCategories"));
}

namespace {
const model::CategoryRow* categoryRow(const model::ViewModel* vm, const QString& list, int row) {
  if (!vm || !vm->categories) return nullptr;
  const auto& rows = list == u"changed" ? vm->categories->changed : vm->categories->apps;
  return row >= 0 && row < rows.size() ? &rows[row] : nullptr;
}
const model::GroupRow* groupRow(const model::ViewModel* vm, int row) {
  if (!vm || !vm->categories || !showsGroups(*vm->categories)) return nullptr;
  const auto& rows = *vm->categories->groups;
  return row >= 0 && row < rows.size() ? &rows[row] : nullptr;
}
}  // namespace

void Screens::pickCategory(const QString& list, int row, const QString& value) {
  if (const auto* r = categoryRow(model_.get(), list, row))
    if (const auto event = categoryPick(*r, value)) send(*event);
}

void Screens::resetCategory(const QString& list, int row) {
  // Only the changed list carries the reset button.
  if (list != u"changed") return;
  if (const auto* r = categoryRow(model_.get(), list, row)) send(categoryReset(*r));
}

void Screens::pickGroup(int row, const QString& value) {
  if (const auto* r = groupRow(model_.get(), row))
    if (const auto event = groupPick(*r, value)) send(*event);
}

void Screens::resetGroup(int row) {
  if (const auto* r = groupRow(model_.get(), row); r && r->changed) send(groupReset(*r));
}

void Screens::pressSetupButton(int step, int button) {
  if (!model_ || !model_->setup) return;
  const auto& steps = model_->setup->steps;
  if (step < 0 || step >= steps.size()) return;
  const auto& buttons = steps[step].buttons;
  if (button < 0 || button >= buttons.size()) return;
  send(setupButtonEvent(buttons[button]));
}

void Screens::continueSetup() {
  if (!model_ || !model_->setup) return;
  if (const auto event = continueEvent(*model_->setup)) send(*event);
}

void Screens::copyJson() {
  if (model_ && !model_->setup && !model_->copy.disabled) send(QStringLiteral("CopyJson"));
}

}  // namespace panel::views
