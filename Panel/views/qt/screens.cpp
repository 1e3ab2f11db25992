/*
 * Screens follows one PanelCore and turns each view model it publishes into the values QML binds
 * to. On every vmChanged, and on every change to a switch or the look of the dashboard
 * environment, rebuild takes the core's model and drops the cached conversions. It sets the keyed
 * motions first, then builds maps through the helpers in the first anonymous namespace. It
 * publishes each group through update or take, which emit only when the new value differs. The
 * dashboard parts are held as typed values and converted to QVariant only on their first read
 * after a change. Control actions become events through send, which drops everything in Still mode
 * or once the core is gone.
 */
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

// QML receives null for an absent text rather than an empty string, so bindings can test for
// presence.
QVariant orNull(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant::fromValue(nullptr); }

// Keeps the order of the options; each becomes a {value, label} map for a picker model.
QVariantList optionsVariant(const QList<PickerOption>& options) {
  QVariantList out;
  for (const auto& o : options) out.append(QVariantMap{{"value", o.value}, {"label", o.label}});
  return out;
}

// {shown, arrow, wordings: [full, shorter, first word]}; without a change
// nothing shows and the wordings are blank.
QVariantMap wordingVariant(const std::optional<QString>& text) {
  // Keeps the same three-entry wordings list as a real change, so bindings see the same shape
  // either way.
  if (!text) return {{"shown", false}, {"arrow", QString()}, {"wordings", QStringList{" ", "", ""}}};
  const auto w = heroChangeWording(*text);
  return {{"shown", true}, {"arrow", heroChangeArrow(w.up)}, {"wordings", w.wordings}};
}

// Called with the dashboard environment, so the pickers follow its switches. Off the iPhone the
// mode picker always shows. An absent prevDisabled counts as enabled, and the day picker is
// enabled only when the model has an anchor.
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

// Each check row gets its info both as a nullable value and as a bool plus string, so QML can
// choose either form. For three lines, only the row at i == 2 has last set.
QVariantMap bodyOf(const model::ViewModel& vm, const model::Dashboard& d, bool iphone) {
  const auto& t = vm.t;
  QVariantList checks;
  for (qsizetype i = 0; i < d.check.size(); ++i) {
    const auto& line = d.check[i];
    const auto info = checkInfo(line, t.infos);
    checks.append(QVariantMap{{"k", line.k},
                              {"v", line.v},
                              {"info", orNull(info)},
                              {"hasInfo", info.has_value()},
                              {"infoText", info.value_or(QString())},
                              {"valueFirst", checkValuePriority(line.v) > 1},
                              {"last", i == d.check.size() - 1}});
  }
  // groupsSwitch is computed once, so the shown flag and its text cannot disagree.
  const auto groups = groupsSwitch(vm);
  return {{"periodText", periodText(vm, d)},
          {"animationKey", bodyAnimationKey(vm, d)},
          {"mostUsed", t.mostUsed},
          {"clearFilter", t.clearFilter},
          {"listSwitch", modeSwitch(vm.listMode, "SetListMode", t).title},
          {"timeOfDay", t.timeOfDay},
          {"distSwitch", modeSwitch(vm.distMode, "SetDistMode", t).title},
          {"showTable", t.showTable},
          {"showsGroupsSwitch", groups.has_value()},
          {"groupsSwitchText", groups ? groups->title : QString()},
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

// Every key is present with or without a side figure and an info text; an
// empty hero (no dashboard) shows nothing.
QVariantMap heroOf(const std::optional<QString>& info, const model::Hero& h) {
  // With a side figure the info button moves to the side, so mainInfoShown and sideInfoShown are
  // never both true. An empty main delta becomes a single space. A side change is worded only when
  // the side exists and has a non-empty delta.
  const bool side = h.side.has_value();
  QVariantMap out{{"label", h.label},
                  {"value", h.value},
                  {"delta", h.delta.isEmpty() ? QStringLiteral(" ") : h.delta},
                  {"hasInfo", info.has_value()},
                  {"infoText", info.value_or(QString())},
                  // On the narrow look the info button follows the side
                  // figure's label when there is one.
                  {"mainInfoShown", info.has_value() && !side},
                  {"sideInfoShown", info.has_value() && side},
                  {"mainChange", wordingVariant(mainChangeText(h.delta))},
                  {"hasSide", side},
                  {"sideLabel", side ? h.side->label : QString()},
                  {"sideValue", side ? h.side->value : QString()},
                  {"sideChange", wordingVariant(side && !h.side->delta.isEmpty() ? std::optional(h.side->delta)
                                                                                : std::nullopt)}};
  return out;
}

// Each step's status maps to one look (checkmark, color, opacity). hasButtons spares QML a length
// check. The animation key is the setup key parts joined with '|'.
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
                             {"buttons", buttons},
                             {"hasButtons", !buttons.isEmpty()}});
  }
  return {{"title", s.title},   {"intro", s.intro},
          {"steps", steps},     {"ready", s.ready},
          {"continueLabel", s.continueLabel}, {"checking", s.checking},
          {"animationKey", setupAnimationKey(s).join(u'|')}};
}

// One row menu is built from the options and shared by every changed row. Groups are listed only
// when showsGroups holds.
QVariantMap categoriesOf(const model::CategoriesVm& c, const model::Labels& t) {
  QVariantList changed;
  const RowMenuOptions menu = rowMenuOptions(c.options);
  for (const auto& row : c.changed) changed.append(categoryRowVariant(row, menu));
  QVariantList groups;
  if (showsGroups(c)) {
    const RowMenuOptions groupMenu = rowMenuOptions(*c.groupOptions);
    for (const auto& row : *c.groups) {
      QVariantMap shown = groupRowVariant(row, groupMenu);
      // Uses the count before appending: with three groups, the third row sees size 2 == 3 - 1 and
      // is marked last.
      shown["last"] = groups.size() == c.groups->size() - 1;
      groups.append(shown);
    }
  }
  QStringList changedKeys;
  for (const auto& row : c.changed) changedKeys.append(row.key);
  return {{"title", c.title},
          {"done", c.done},
          {"device", orNull(c.device)},
          {"showsDevicePicker", c.device.has_value()},
          {"deviceValue", c.device.value_or(QString())},
          {"deviceOptions", optionsVariant(categoriesDeviceOptions(t))},
          {"showsGroups", showsGroups(c)},
          {"groupsTitle", groupsTitle(c)},
          {"groups", groups},
          {"changedTitle", c.changedTitle},
          {"changedEmpty", c.changedEmpty},
          {"changed", changed},
          {"showsChangedEmpty", c.changed.isEmpty()},
          {"changedKeys", changedKeys.join(u'\n')},
          {"appsTitle", c.appsTitle},
          {"loading", orNull(c.loading)},
          {"showsLoading", c.loading.has_value()},
          {"loadingText", c.loading.value_or(QString())},
          {"reset", c.reset}};
}

}  // namespace

// env_ is a child scope of the host's environment and dashEnv_ a child of env_. The dashboard
// scope gets the Mac look until setPlatform says otherwise. Both scopes and both row models are
// owned through QObject parenting. today_ defaults to the system date.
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
  // Every model the core publishes goes through rebuild. The environment switches below feed the
  // frame, the updated line and tableShown, so they rebuild too.
  connect(&core, &PanelCore::vmChanged, this, &Screens::rebuild);
  for (auto signal : {&PanelEnvironment::devicePickerChanged, &PanelEnvironment::modePickerChanged,
                      &PanelEnvironment::updateNowLinkChanged, &PanelEnvironment::platformChanged,
                      &PanelEnvironment::tableOpenChanged})
    connect(dashEnv_, signal, this, &Screens::rebuild);
  // Runs once here so every property holds a value before QML first reads it.
  rebuild();
}

Screens::~Screens() = default;

void Screens::setPlatform(Platform platform) { dashEnv_->setPlatform(platform); }

QString Screens::screen() const {
  // No model means the core has not published yet (or is gone); a still snapshot shows nothing
  // instead of a spinner.
  if (!model_) return still() ? QString() : QStringLiteral("spinner");
  return model_->setup ? QStringLiteral("setup") : QStringLiteral("dashboard");
}

// Converted lazily: rebuild clears vmVariant_, and the first read after it converts the whole
// model once.
QVariant Screens::vm() const {
  if (!vmVariant_) vmVariant_ = model_ ? toVariant(*model_) : QVariant::fromValue(nullptr);
  return *vmVariant_;
}

QVariant Screens::dash() const {
  if (!dashVariant_) dashVariant_ = model_ ? toVariant(model_->dash) : QVariant::fromValue(nullptr);
  return *dashVariant_;
}

QString Screens::title() const { return model_ ? model_->title() : QString(); }

// The toggle inverts the environment's default. With tableOpen true, one toggle hides the table
// and a second shows it again.
bool Screens::tableShown() const { return tableToggled_ != dashEnv_->tableOpen(); }

namespace {
// Replaces `slot` with `value` and emits `signal` when they differ.
template <class T>
void update(Screens* self, T& slot, T value, void (Screens::*signal)()) {
  // Needs T to be equality-comparable; an equal value emits nothing, so bindings do not
  // re-evaluate.
  if (slot == value) return;
  slot = std::move(value);
  emit(self->*signal)();
}
}  // namespace

namespace {
// The device (empty when none) followed by each changed row's key, joined by newlines. Picking
// another device, or adding, removing or reordering a changed row, gives a new key.
QString categoriesKey(const model::CategoriesVm& c) {
  QStringList parts{c.device.value_or(QString())};
  for (const auto& row : c.changed) parts.append(row.key);
  return parts.join(u'\n');
}
}  // namespace

// Works out the new keys, lets keyedMotionMs compare each with the key drawn before, then stores
// the new keys. It emits the motion values before rebuild publishes any value they animate.
void Screens::prepareMotions(const model::ViewModel* vm, bool bodyShown) {
  const bool still = env_->still();
  std::optional<QString> bodyKey, period, categories;
  if (bodyShown) {
    // bodyShown already implies a model with a dashboard, so both dereferences hold.
    bodyKey = bodyAnimationKey(*vm, *vm->dash);
    period = periodText(*vm, *vm->dash);
  }
  if (vm && vm->categories) categories = categoriesKey(*vm->categories);

  // No key (body not shown) means no motion and 0 ms.
  const int bodyMs = bodyKey ? keyedMotionMs(motion::body, bodyKey_, *bodyKey, still) : 0;
  const int categoriesMs = categories ? keyedMotionMs(motion::categories, categoriesKey_, *categories, still) : 0;
  // The period moves only under a body motion and only when there was a previous period. For
  // example, "May" to "June" with a 300 ms body motion emits periodChanging, while the first
  // period drawn never does.
  const bool periodMoves = bodyMs > 0 && period_ && period != period_;
  bodyKey_ = std::move(bodyKey);
  period_ = std::move(period);
  categoriesKey_ = std::move(categories);
  update(this, bodyMotionMs_, bodyMs, &Screens::bodyMotionChanged);
  update(this, categoriesMotionMs_, categoriesMs, &Screens::categoriesMotionChanged);
  // Emitted after the motion values, while the old period is still published.
  if (periodMoves) emit periodChanging();
}

void Screens::rebuild() {
  // core_ is a QPointer, so a destroyed core gives a null model and the spinner (or blank) screen.
  model_ = core_ ? core_->vm() : nullptr;
  vmVariant_.reset();
  dashVariant_.reset();
  // The body is hidden while the categories screen is open, even when a dashboard exists.
  const bool bodyShown = model_ && model_->dash && !model_->categories;
  // Must run before any update below, so views read the new motion when their values start to
  // change.
  prepareMotions(model_.get(), bodyShown);
  QVariantMap frame, body, updated, setup, copy;
  // An empty hero keeps every key, so hero bindings resolve even without a dashboard.
  QVariantMap hero = heroOf(std::nullopt, model::Hero{});
  // Every key is present without the categories screen too (nothing shows):
  // its list binds to them, and may still be bound as the screen comes or goes.
  QVariantMap categories = categoriesOf(model::CategoriesVm{}, model::Labels{});
  QVariant preparing = QVariant::fromValue(nullptr);
  if (model_) {
    const model::ViewModel& vm = *model_;
    frame = frameOf(vm, *dashEnv_, iphone());
    if (bodyShown) {
      body = bodyOf(vm, *vm.dash, iphone());
      hero = heroOf(heroInfo(vm), vm.dash->hero);
    }
    // The updated line is built for every model, including setup and categories.
    const auto line = views::updatedLine(vm, dashEnv_->updateNowLink());
    updated = {{"updated", orNull(line.updated)},
               {"spinner", line.spinner},
               {"link", line.link},
               {"linkText", line.linkText},
               {"linkEnabled", line.linkEnabled}};
    if (vm.categories) {
      categories = categoriesOf(*vm.categories, vm.t);
      // Both row models are fed with the same options. They are emptied whenever the categories
      // screen is closed, or there is no model.
      changedRows_->setRows(vm.categories->changed, vm.categories->options);
      appRows_->setRows(vm.categories->apps, vm.categories->options);
    } else {
      changedRows_->setRows({}, {});
      appRows_->setRows({}, {});
    }
    if (vm.setup) setup = setupOf(*vm.setup);
    if (vm.preparing) preparing = toVariant(*vm.preparing);
    // The copy button is hidden during setup; copyJson applies the same test.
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
  // Without a model, or during setup, no period step is under way.
  if (!model_ || model_->setup) setDirection(0);
  bodyShown_ = bodyShown;
  // The screen, vm, dash and title share this one signal; the groups below are emitted separately
  // and only when changed.
  emit changed();
  const model::Dashboard* dash = model_ && model_->dash ? &*model_->dash : nullptr;
  // Copies the named member out of the dashboard, or gives nullopt when there is none, so each
  // part can be compared with the value held.
  auto part = [&](auto member) {
    using T = std::remove_cvref_t<decltype(dash->*member)>;
    return dash ? std::optional<T>(dash->*member) : std::nullopt;
  };
  take(chart_, part(&model::Dashboard::chart), &Screens::chartChanged);
  take(legend_, part(&model::Dashboard::legend), &Screens::legendChanged);
  take(table_, part(&model::Dashboard::table), &Screens::tableChanged);
  take(list_, part(&model::Dashboard::list), &Screens::listChanged);
  take(dist_, part(&model::Dashboard::dist), &Screens::distChanged);
  // pickups is already optional in the dashboard, so it passes straight through.
  take(pickups_, dash ? dash->pickups : std::nullopt, &Screens::pickupsChanged);
  // The categories before the frame, which opens their screen: its list is
  // made with the screen's own values rather than the empty ones.
  update(this, categories_, std::move(categories), &Screens::categoriesChanged);
  update(this, frame_, std::move(frame), &Screens::frameChanged);
  update(this, body_, std::move(body), &Screens::bodyChanged);
  update(this, hero_, std::move(hero), &Screens::heroChanged);
  update(this, updated_, std::move(updated), &Screens::updatedLineChanged);
  update(this, setup_, std::move(setup), &Screens::setupChanged);
  update(this, preparing_, std::move(preparing), &Screens::preparingChanged);
  // The sheet fades out after its record has gone, showing the last one.
  if (model_ && model_->preparing) update(this, preparingSheet_, preparing_, &Screens::preparingSheetChanged);
  update(this, copy_, std::move(copy), &Screens::copyButtonChanged);
  // Emitted on every rebuild, because a tableOpen change in the environment also lands here.
  emit tableShownChanged();
}

QVariantMap Screens::donation() const { return {{"label", donationLabel_}, {"page", donationPage_}}; }

void Screens::setDonation(const QString& label, const QUrl& page) {
  // Unchanged values emit nothing.
  if (label == donationLabel_ && page == donationPage_) return;
  donationLabel_ = label;
  donationPage_ = page;
  emit donationChanged();
}

template <class T>
QVariant Screens::read(const Part<T>& part) {
  // Converts the held value on the first read after take, caches it in the mutable shown, and
  // gives null when the part is absent.
  if (!part.shown) part.shown = part.value ? toVariant(*part.value) : QVariant::fromValue(nullptr);
  return *part.shown;
}

template <class T>
void Screens::take(Part<T>& part, std::optional<T> next, void (Screens::*changed)()) {
  // An equal value (including nullopt to nullopt) keeps both the cached conversion and silence.
  if (part.value == next) return;
  part.value = std::move(next);
  // Drops the old conversion so the next read converts the new value.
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
  // A still snapshot or a destroyed core drops every action, including those from the helpers
  // below.
  if (mode_ == Mode::Still || !core_) return;
  // A JS object from QML ({"BarClicked": 3}) arrives wrapped; the core takes
  // plain maps.
  if (event.metaType() == QMetaType::fromType<QJSValue>()) {
    // Converts the script object to a plain QVariant before it reaches the core.
    core_->dispatch(event.value<QJSValue>().toVariant());
    return;
  }
  core_->dispatch(event);
}

void Screens::start() {
  // Only a live Screens with a core starts it; still snapshots never do.
  if (mode_ == Mode::Live && core_) core_->start();
}

void Screens::setFocused(bool focused) {
  if (mode_ == Mode::Live && core_) core_->setFocused(focused);
}

void Screens::dashboardAppeared() {
  // Reports the dashboard environment's look to the core by name.
  send(namedEvent(QStringLiteral("SetPlatform"), platformName(dashEnv_->platform())));
}

void Screens::pickDevice(const QString& value) {
  // A device or mode pick is not a period step, so no slide direction applies.
  setDirection(0);
  send(namedEvent(QStringLiteral("SetDevice"), value));
}

void Screens::pickMode(const QString& value) {
  setDirection(0);
  send(namedEvent(QStringLiteral("SetMode"), value));
}

// No model, or no event from periodStepEvent for this step, leaves the direction untouched.
// Otherwise the direction is set before sending, so it is in place whatever the core publishes in
// reply.
void Screens::go(int step) {
  if (!model_) return;
  const auto event = periodStepEvent(*model_, step);
  if (!event) return;
  setDirection(step);
  send(*event);
}

void Screens::pressBanner() {
  if (!model_) return;
  // Sends only when bannerEvent yields one for this model.
  if (const auto event = bannerEvent(*model_)) send(*event);
}

// Recomputes the range on each call from the model and today_. Months go out 0-based, so a March
// date gives month 2.
QVariantMap Screens::dayRange() const {
  if (!model_) return {};
  const auto range = views::dayRange(model_->anchor, model_->firstDay, model_->today, today_());
  auto ymd = [](const QDate& d) { return QVariantMap{{"year", d.year()}, {"month", d.month() - 1}, {"day", d.day()}}; };
  return {{"first", ymd(range.first)},
          {"last", ymd(range.last)},
          {"selected", ymd(range.selected)},
          {"locale", calendarLocaleName(model_->locale)}};
}

QString Screens::monthTitle(int year, int month) const {
  return views::monthTitle(model_ ? model_->locale : QString(), year, month);
}

QVariantMap Screens::monthStep(int year, int month, int step) const {
  // Without a model the step echoes the asked month and is disabled.
  if (!model_) return {{"year", year}, {"month", month}, {"enabled", false}, {"color", "tertiaryText"}};
  const auto range = views::dayRange(model_->anchor, model_->firstDay, model_->today, today_());
  const MonthStep s = views::monthStep(range, year, month, step);
  return {{"year", s.year}, {"month", s.month}, {"enabled", s.enabled}, {"color", s.color}};
}

QVariantMap Screens::dayCell(int year, int month, int day, int shownYear, int shownMonth) const {
  // Without a model a default range is used, so cells still get a look.
  const DayRange range = model_ ? views::dayRange(model_->anchor, model_->firstDay, model_->today, today_()) : DayRange{};
  const DayCell c = views::dayCell(range, QDate(year, month + 1, day), shownYear, shownMonth);
  return {{"inMonth", c.inMonth},          {"selectable", c.selectable}, {"selected", c.selected},
          {"name", c.name},                {"textColor", c.textColor},   {"textOpacity", c.textOpacity}};
}

bool Screens::dayPickable(int year, int month, int day) const {
  if (!model_) return false;
  // An impossible date such as month 1 (February) day 31 builds an invalid QDate, which is
  // rejected below.
  const QDate date(year, month + 1, day);  // months from 0, as QML's dates count them
  const auto range = views::dayRange(model_->anchor, model_->firstDay, model_->today, today_());
  return date.isValid() && range.contains(date) && date != range.selected;
}

bool Screens::pickDay(int year, int month, int day) {
  // Rechecks pickability, so QML cannot send an anchor outside the range or the day already
  // selected.
  if (!dayPickable(year, month, day)) return false;
  const QDate date(year, month + 1, day);
  send(namedEvent(QStringLiteral("SetAnchor"), formatDay(date)));
  return true;
}

void Screens::toggleTable() {
  // Flips the toggle only; tableShown combines it with the environment.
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
  // Recomputes the line, so a press on a disabled link sends nothing.
  if (model_ && views::updatedLine(*model_, dashEnv_->updateNowLink()).linkEnabled)
    send(QStringLiteral("UpdateNow"));
}

void Screens::pickCategoriesDevice(const QString& value) {
  send(namedEvent(QStringLiteral("SetCategoriesDevice"), value));
}

void Screens::closeCategories() {
  // Sends only while the categories screen is open.
  if (model_ && model_->categories) send(QStringLiteral("CloseCategories"));
}

namespace {
// Picks the changed or apps list of the current model, and gives null for a missing screen or an
// index outside it.
const model::CategoryRow* categoryRow(const model::ViewModel* vm, RowList list, int row) {
  if (!vm || !vm->categories) return nullptr;
  const auto& rows = list == RowList::Changed ? vm->categories->changed : vm->categories->apps;
  return row >= 0 && row < rows.size() ? &rows[row] : nullptr;
}
// Gives null whenever groups are not shown, as well as for an index outside the list.
const model::GroupRow* groupRow(const model::ViewModel* vm, int row) {
  if (!vm || !vm->categories || !showsGroups(*vm->categories)) return nullptr;
  const auto& rows = *vm->categories->groups;
  return row >= 0 && row < rows.size() ? &rows[row] : nullptr;
}
}  // namespace

// Row indices refer to the current model's lists; a stale index past the end is dropped.
void Screens::pickRow(const QString& list, int row, const QString& value) {
  const RowList kind = rowList(list);
  if (kind == RowList::Groups) {
    if (const auto* r = groupRow(model_.get(), row))
      if (const auto event = groupPick(*r, value)) send(*event);
    return;
  }
  if (const auto* r = categoryRow(model_.get(), kind, row))
    if (const auto event = categoryPick(*r, value)) send(*event);
}

void Screens::resetRow(const QString& list, int row) {
  switch (rowList(list)) {
    case RowList::Groups:
      // Group rows send a reset only when they are marked changed.
      if (const auto* r = groupRow(model_.get(), row); r && r->changed) send(groupReset(*r));
      return;
    case RowList::Changed:
      // Every row in the changed list can be reset.
      if (const auto* r = categoryRow(model_.get(), RowList::Changed, row)) send(categoryReset(*r));
      return;
    case RowList::Apps:  // only the changed list carries the reset button
      return;
  }
}

void Screens::pressSetupButton(int step, int button) {
  // Both indices are bounds-checked against the current setup steps; anything out of range sends
  // nothing.
  if (!model_ || !model_->setup) return;
  const auto& steps = model_->setup->steps;
  if (step < 0 || step >= steps.size()) return;
  const auto& buttons = steps[step].buttons;
  if (button < 0 || button >= buttons.size()) return;
  send(setupButtonEvent(buttons[button]));
}

void Screens::continueSetup() {
  if (!model_ || !model_->setup) return;
  // Sends only when continueEvent yields an event for this setup.
  if (const auto event = continueEvent(*model_->setup)) send(*event);
}

void Screens::copyJson() {
  // Uses the same conditions as the copy map: hidden during setup and inactive while disabled.
  if (model_ && !model_->setup && !model_->copy.disabled) send(QStringLiteral("CopyJson"));
}

}  // namespace panel::views
