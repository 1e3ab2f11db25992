// Tables of the screens' decisions over decoded view models: pickers, steps,
// switches, sections, the hero's texts, the day picker's range, category
// rows, the steps between two lists of row keys, and setup steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "Panel/model/view_model.h"
#include "Panel/testing/view_fixture.h"
#include "Panel/views/rules/categories_rules.h"
#include "Panel/views/rules/dashboard_rules.h"
#include "Panel/views/rules/day_range.h"
#include "Panel/views/rules/hero_text.h"
#include "Panel/views/rules/keyed_edits.h"
#include "Panel/views/rules/setup_rules.h"

namespace panel::views {
namespace {

using model::ViewModel;

// EXPECT_TRUE records a failure without stopping the test, so a fixture that fails to decode
// yields a default ViewModel and the later checks fail instead of dereferencing an empty optional.
ViewModel dashboardModel() {
  auto vm = model::decodeViewModel(panel::testing::dashboardView());
  EXPECT_TRUE(vm.has_value());
  return vm ? *vm : ViewModel{};
}

// An event is either a plain string, which is its own name, or a map whose first key is the event
// name.
QString eventName(const QVariant& event) {
  return event.typeId() == QMetaType::QString ? event.toString() : event.toMap().firstKey();
}

TEST(Pickers, OptionalEntriesFollowTheirLabels) {
  model::Labels t;
  t.iphone = "iPhone";
  t.mac = "Mac";
  t.day = "Day";
  t.week = "Week";
  t.month = "Month";
  // Without an allDevices label the device picker holds just the two devices, while the categories
  // picker still starts with an "all" entry worded "All Devices".
  EXPECT_EQ(deviceOptions(t), (QList<PickerOption>{{"ios", "iPhone"}, {"mac", "Mac"}}));
  EXPECT_EQ(modeOptions(t).size(), 3);
  EXPECT_EQ(categoriesDeviceOptions(t).first(), (PickerOption{"all", "All Devices"}));
  // Once the labels exist, the device picker gains a leading "all" entry, the mode picker a
  // trailing one, and the categories picker takes the allDevices wording.
  t.allDevices = "Everything";
  t.all = "All";
  EXPECT_EQ(deviceOptions(t).first(), (PickerOption{"all", "Everything"}));
  EXPECT_EQ(modeOptions(t).last(), (PickerOption{"all", "All"}));
  EXPECT_EQ(categoriesDeviceOptions(t).first(), (PickerOption{"all", "Everything"}));
}

TEST(PeriodStep, RefusedStepsSendNothing) {
  ViewModel vm = dashboardModel();
  struct Case {
    bool nextDisabled;
    std::optional<bool> prevDisabled;
    int step;
    std::optional<QString> event;
  };
  // Each case is {nextDisabled, prevDisabled, step, expected event}: a forward step is refused
  // only by nextDisabled, a back step only by a prevDisabled of true (absent counts as allowed),
  // and a step of 0 never sends anything.
  const Case cases[]{{false, std::nullopt, +1, "Next"}, {true, std::nullopt, +1, std::nullopt},
                     {true, std::nullopt, -1, "Prev"},  {false, false, -1, "Prev"},
                     {false, true, -1, std::nullopt},   {false, false, 0, std::nullopt}};
  for (const Case& c : cases) {
    vm.nextDisabled = c.nextDisabled;
    vm.prevDisabled = c.prevDisabled;
    EXPECT_EQ(periodStepEvent(vm, c.step), c.event) << c.step << " " << c.nextDisabled;
  }
}

TEST(Banner, ButtonOnlyWithItsText) {
  ViewModel vm = dashboardModel();
  vm.banner = "Sync is late";
  vm.bannerAction = model::SetupButton{"Restart", model::JSONValue(QString("restartSync")), true};
  // The action's JSON string becomes the value of a SetupAction map.
  EXPECT_EQ(bannerEvent(vm), QVariant(QVariantMap{{"SetupAction", "restartSync"}}));
  EXPECT_EQ(bannerButtonLabel(vm), QString("Restart"));
  // Clearing the text hides the button and its event although bannerAction is still set.
  vm.banner.reset();
  EXPECT_EQ(bannerEvent(vm), std::nullopt);
  EXPECT_EQ(bannerButtonLabel(vm), std::nullopt);
}

TEST(Body, AnimationKeyAndPeriodText) {
  ViewModel vm = dashboardModel();
  model::Dashboard d = *vm.dash;
  d.period = "2026-11";
  vm.listMode = "apps";
  vm.distMode = "cats";
  vm.distScope = "period";
  d.hero.value = "3h 2m";
  d.list.rows.resize(2);
  // The key joins period, hero value, row count, list mode, distribution mode and scope with '|',
  // so any of them changing gives a new key.
  EXPECT_EQ(bodyAnimationKey(vm, d), "2026-11|3h 2m|2|apps|cats|period");
  // With no period on the dashboard, the range label stands in, both as the shown text and as the
  // key's first part.
  d.period.reset();
  vm.rangeLabel = "November";
  EXPECT_EQ(periodText(vm, d), "November");
  EXPECT_TRUE(bodyAnimationKey(vm, d).startsWith("November|"));
}

TEST(Body, SwitchesOfferTheOtherMode) {
  model::Labels t;
  t.apps = "Apps";
  t.categories = "Categories";
  EXPECT_EQ(modeSwitch("cats", "SetListMode", t), (SwitchLink{"Apps", QVariantMap{{"SetListMode", "apps"}}}));
  EXPECT_EQ(modeSwitch("apps", "SetDistMode", t), (SwitchLink{"Categories", QVariantMap{{"SetDistMode", "cats"}}}));
  // Any mode other than "cats" is treated as the apps mode, so the switch offers categories.
  EXPECT_EQ(modeSwitch("odd", "SetListMode", t).event, QVariant(QVariantMap{{"SetListMode", "cats"}}));
  t.showApps = "Show Apps";
  t.showCategories = "Show Categories";
  // The showApps and showCategories wordings win over the plain mode names once they are set.
  EXPECT_EQ(modeSwitch("cats", "SetListMode", t).title, "Show Apps");
  EXPECT_EQ(modeSwitch("apps", "SetListMode", t).title, "Show Categories");

  ViewModel vm = dashboardModel();
  // Without a showGroups label there is no groups switch at all, whatever the current state.
  vm.t.showGroups.reset();
  vm.showGroups = true;
  EXPECT_EQ(groupsSwitch(vm), std::nullopt);
  vm.t.showGroups = "Show Groups";
  vm.t.showCategories.reset();
  vm.t.categories = "Categories";
  // While groups show, the switch turns them off and is titled with the categories label, because
  // showCategories was cleared.
  EXPECT_EQ(groupsSwitch(vm), (SwitchLink{"Categories", QVariantMap{{"SetShowGroups", false}}}));
  // An absent showGroups counts as off, so the switch offers to turn groups on.
  vm.showGroups.reset();
  EXPECT_EQ(groupsSwitch(vm), (SwitchLink{"Show Groups", QVariantMap{{"SetShowGroups", true}}}));
}

TEST(Body, TableChevronTurnsDownWhileTheTableShows) {
  EXPECT_EQ(tableChevronRotation(false), 0);
  EXPECT_EQ(tableChevronRotation(true), 90);
}

TEST(Body, NotesAndInfos) {
  ViewModel vm = dashboardModel();
  vm.t.notifications = "Notifications";
  // The third info is the pickups one; with infos set, the notes below switch to their info
  // counterparts.
  vm.t.infos = model::Infos{"web", "notes", "picks", std::nullopt};
  vm.t.pickupsNote = "note";
  vm.totalInfo.reset();
  // The notifications note shows for "ios" and "all" but not for "mac".
  for (const auto& [device, shows] : {std::pair{"ios", true}, {"all", true}, {"mac", false}}) {
    vm.device = device;
    EXPECT_EQ(showsNotificationsNote(vm), shows) << device;
  }
  vm.device = "ios";
  EXPECT_EQ(pickupsInfo(vm), QString("picks"));
  // pickupsNote appears only when there are no infos, as the second half of this test shows.
  EXPECT_EQ(pickupsNote(vm), std::nullopt);
  EXPECT_EQ(checkInfo({"k", "v", QString("websites")}, vm.t.infos), QString("web"));
  // A check with an info key finds its info only when that entry of Infos is present; "macLock"
  // finds none here, and a check without a key finds none either.
  EXPECT_EQ(checkInfo({"k", "v", QString("macLock")}, vm.t.infos), std::nullopt);
  EXPECT_EQ(checkInfo({"k", "v", std::nullopt}, vm.t.infos), std::nullopt);
  // With no totalInfo the hero falls back to the websites info on "ios", but on "mac" nothing is
  // left once totalInfo is cleared.
  EXPECT_EQ(heroInfo(vm), QString("web"));
  vm.totalInfo = "total";
  EXPECT_EQ(heroInfo(vm), QString("total"));
  vm.device = "mac";
  EXPECT_EQ(heroInfo(vm), QString("total"));
  vm.totalInfo.reset();
  EXPECT_EQ(heroInfo(vm), std::nullopt);

  vm.t.infos.reset();
  vm.device = "ios";
  EXPECT_FALSE(showsNotificationsNote(vm));
  EXPECT_EQ(pickupsInfo(vm), std::nullopt);
  EXPECT_EQ(pickupsNote(vm), QString("note"));
  EXPECT_EQ(checkInfo({"k", "v", QString("websites")}, vm.t.infos), std::nullopt);
  EXPECT_EQ(heroInfo(vm), std::nullopt);

  // A ten-character value gets priority 2 and an eleven-character one 0.
  EXPECT_EQ(checkValuePriority("1234567890"), 2);
  EXPECT_EQ(checkValuePriority("12345678901"), 0);
}

TEST(UpdatedLine, FollowsRefreshingAndTheLabels) {
  ViewModel vm = dashboardModel();
  vm.t.updateNow = "Update now";
  vm.t.updating = "Updating…";
  vm.updated.reset();
  vm.refreshing.reset();
  // Idle with no updated text: the "Update now" link shows and is enabled.
  EXPECT_EQ(updatedLine(vm, true), (UpdatedLineState{std::nullopt, false, true, "Update now", true}));
  vm.refreshing = true;
  // While refreshing, the link text becomes the updating label and the link is disabled.
  EXPECT_EQ(updatedLine(vm, true), (UpdatedLineState{std::nullopt, true, true, "Updating…", false}));
  vm.t.updating.reset();
  // A missing updating label falls back to the update-now wording; passing false as the second
  // argument hides the link.
  EXPECT_EQ(updatedLine(vm, true).linkText, "Update now");
  EXPECT_FALSE(updatedLine(vm, true).linkEnabled);
  EXPECT_FALSE(updatedLine(vm, false).link);
  vm.t.updateNow.reset();
  vm.updated = "Updated 10:02";
  // With an updated text and no update-now label, the state carries no link and an empty link
  // text.
  EXPECT_EQ(updatedLine(vm, true), (UpdatedLineState{QString("Updated 10:02"), true, false, "", false}));
}

TEST(HeroText, MainChangeAndWordings) {
  const QString em = QString(QChar(0x2003));
  // Only the part before the first em space is the change text; an empty part or empty input gives
  // none.
  EXPECT_EQ(mainChangeText("12% less than last week ↓" + em + "14h 3m total"), QString("12% less than last week ↓"));
  EXPECT_EQ(mainChangeText(em + em + "14h 3m total"), std::nullopt);
  EXPECT_EQ(mainChangeText(""), std::nullopt);

  struct Case {
    QString text;
    bool up;
    QStringList wordings;
  };
  // Each row is {text, up, wordings}: the wordings shorten from "from …" to "…" to the first word,
  // up follows an ↑ anywhere in the text, and a text of only spaces gives three empty wordings.
  const Case cases[]{
      {"12% less than last week ↓", false, {"12% from last week", "12% last week", "12%"}},
      {"5% more than the day before ↑", true, {"5% from the day before", "5% day before", "5%"}},
      {"↑ both ↓", true, {"both", "both", "both"}},
      {"no arrow", false, {"no arrow", "no arrow", "no"}},
      {em + "  ", false, {"", "", ""}},
  };
  for (const Case& c : cases) {
    const auto w = heroChangeWording(c.text);
    EXPECT_EQ(w.up, c.up) << c.text.toStdString();
    EXPECT_EQ(w.wordings, c.wordings) << c.text.toStdString();
  }
}

TEST(HeroText, ArrowAndTheWordingThatFits) {
  EXPECT_EQ(heroChangeArrow(true), "arrow.up.circle.fill");
  EXPECT_EQ(heroChangeArrow(false), "arrow.down.circle.fill");
  // The arrow takes 14 + 3 = 17 points of room when shown and none otherwise.
  EXPECT_EQ(heroChangeArrowRoom(true, 14), 17);
  EXPECT_EQ(heroChangeArrowRoom(false, 14), 0);

  const QStringList wordings{"12% from last week", "12% last week", "12%"};
  const std::vector<double> advances{120, 90, 30};
  struct Case {
    double offered;
    const char* text;
  };
  // The first wording whose advance fits the offered width wins, a fit being inclusive: 120 keeps
  // the long form, 119 drops to the 90-wide one, and anything under 30 still gets the shortest.
  for (const Case& c : {Case{200, "12% from last week"}, Case{120, "12% from last week"}, Case{119, "12% last week"},
                        Case{30, "12%"}, Case{10, "12%"}})
    EXPECT_EQ(heroChangeText(wordings, advances, c.offered), c.text) << c.offered;
  EXPECT_EQ(heroChangeText({}, {}, 100), " ");  // nothing to show
}

TEST(DayRange, ReadsStrictlyAndKeepsTheRangeOrdered) {
  const QDate now(2026, 12, 16);
  EXPECT_EQ(parseDay("2024-02-29"), QDate(2024, 2, 29));
  // Only zero-padded ASCII yyyy-MM-dd strings naming a real date are read: 2024 has a 29 February
  // but 2023 does not, and full-width digits, slashes and missing padding all fail.
  for (const char* bad : {"2023-02-29", "2026-02-30", "2026-2-03", "26-02-03", "2026/02/03", "２０２６-02-03", ""})
    EXPECT_EQ(parseDay(bad), std::nullopt) << bad;
  // The year is zero-padded to four digits.
  EXPECT_EQ(formatDay(QDate(812, 3, 4)), "0812-03-04");

  // Arguments are anchor, first day and last day; the result is {first, last, anchor}, so here the
  // anchor of 1 December falls between 1 November and 10 December.
  EXPECT_EQ(dayRange(QString("2026-12-01"), QString("2026-11-01"), QString("2026-12-10"), now),
            (DayRange{QDate(2026, 11, 1), QDate(2026, 12, 10), QDate(2026, 12, 1)}));
  // firstDay after today: today only.
  EXPECT_EQ(dayRange(std::nullopt, QString("2026-12-12"), QString("2026-12-10"), now),
            (DayRange{QDate(2026, 12, 10), QDate(2026, 12, 10), now}));
  // Neither: the current day only; an anchor that is no day starts on now.
  EXPECT_EQ(dayRange(QString("2026-02-30"), std::nullopt, std::nullopt, now), (DayRange{now, now, now}));
}

TEST(DayPicker, LanguageMonthStepsAndCells) {
  // Any tag whose language part is "tr", in either case and with '-' or '_', maps to the Turkish
  // calendar; everything else, including "de-TR", maps to US English.
  for (const char* tag : {"tr", "TR", "tr-CY", "Tr_tr"}) EXPECT_EQ(calendarLocaleName(tag), "tr_TR") << tag;
  for (const char* tag : {"en", "", "t", "xtr", "de-TR"}) EXPECT_EQ(calendarLocaleName(tag), "en_US") << tag;
  // Months are zero-based, so 11 is December, 12 rolls into January of the next year and -1 into
  // December of the previous one.
  EXPECT_EQ(monthTitle("tr", 2026, 11), "Aral\u0131k 2026");
  EXPECT_EQ(monthTitle("en", 2026, 0), "January 2026");
  EXPECT_EQ(monthTitle("tr", 2026, 12), "Ocak 2027");  // months run over into the next year
  EXPECT_EQ(monthTitle("en", 2026, -1), "December 2025");

  const DayRange range{QDate(2026, 11, 20), QDate(2026, 12, 16), QDate(2026, 12, 10)};
  struct Step {
    int year, month, step;
    MonthStep expected;
  };
  // The range runs from 20 November to 16 December, so only December and November (months 11 and
  // 10) can be shown: stepping forward out of December or back out of November is disabled and
  // greyed.
  const Step steps[]{
      {2026, 11, 1, {2027, 0, false, "tertiaryText"}},  // after today's month
      {2026, 11, -1, {2026, 10, true, "accentBlue"}},   // the first day's month
      {2026, 10, -1, {2026, 9, false, "tertiaryText"}},
      {2027, 0, -1, {2026, 11, true, "accentBlue"}},  // back over the year
  };
  for (const Step& s : steps)
    EXPECT_EQ(monthStep(range, s.year, s.month, s.step), s.expected) << s.year << "-" << s.month << " " << s.step;

  struct Cell {
    QDate day;
    DayCell expected;
  };
  const DayRange december{QDate(2026, 12, 3), QDate(2026, 12, 16), QDate(2026, 12, 10)};
  // Each cell is {in the shown month, selectable, selected, id, colour, opacity}; days outside
  // December of 2026 are hidden with opacity 0 and no id, while December days outside 3 to 16
  // December show greyed and unselectable.
  const Cell cells[]{
      {QDate(2026, 12, 10), {true, true, true, "day_10", "white", 1}},
      {QDate(2026, 12, 5), {true, true, false, "day_5", "primaryText", 1}},
      {QDate(2026, 12, 2), {true, false, false, "day_2", "tertiaryText", 1}},   // before the first day
      {QDate(2026, 12, 17), {true, false, false, "day_17", "tertiaryText", 1}},  // after today
      {QDate(2026, 11, 30), {false, false, false, "", "tertiaryText", 0}},       // the month before
      {QDate(2025, 12, 5), {false, false, false, "", "tertiaryText", 0}},        // another year
  };
  for (const Cell& c : cells)
    EXPECT_EQ(dayCell(december, c.day, 2026, 11), c.expected) << c.day.toString().toStdString();
  // The selected day in a neighbouring month's cell is not marked.
  EXPECT_FALSE(dayCell(december, QDate(2026, 12, 10), 2026, 10).selected);
}

TEST(CategoryRows, ListsLooksAndRouting) {
  EXPECT_EQ(rowList("groups"), RowList::Groups);
  EXPECT_EQ(rowList("changed"), RowList::Changed);
  // Only the exact strings "groups" and "changed" select their lists; case or trailing spaces fall
  // back to Apps.
  for (const char* other : {"apps", "", "Groups", "changed "}) EXPECT_EQ(rowList(other), RowList::Apps) << other;
  EXPECT_EQ(categoryRowLook(RowList::Groups), (CategoryRowLook{true, 6, 26, false}));
  EXPECT_EQ(categoryRowLook(RowList::Changed), (CategoryRowLook{false, 8, 30, true}));
  EXPECT_EQ(categoryRowLook(RowList::Apps), categoryRowLook(RowList::Changed));

  // The screen's column: centred at most 720 wide when it scrolls, the whole
  // width embedded.
  EXPECT_EQ(categoriesColumn(1000, true, true, false), (CategoriesColumn{688, 156, 20, 18}));
  // Both column cases work out the same way: 1000 wide gives 688 of content with (1000 − 688) / 2
  // = 156 on each side, and 600 wide gives 568 with 16 on each side.
  EXPECT_EQ(categoriesColumn(600, true, false, true), (CategoriesColumn{568, 16, 8, 14}));
  EXPECT_EQ(categoriesColumn(600, false, true, false), (CategoriesColumn{600, 0, 0, 18}));
}

TEST(CategoryRows, MenusAndEvents) {
  const QList<MenuOption> options{{"games", "Games", QString("#FF9500")}, {"social", "Social", std::nullopt}};
  // Arguments are current category, changed flag, default category and options: the label and
  // colour come from the matching option, bold marks a changed row, and the current entry carries
  // the check mark.
  RowMenu menu = rowMenu("games", true, QString("social"), options);
  EXPECT_EQ(menu.label, "Games");
  EXPECT_EQ(menu.color, QString("#FF9500"));
  EXPECT_TRUE(menu.bold);
  EXPECT_EQ(menu.entries, (QStringList{"Games  \u2713", "Social"}));
  EXPECT_EQ(menu.defaultLabel, QString("Social"));
  EXPECT_EQ(menu.defaultColor, std::nullopt);

  // An unknown current key is shown raw, with no colour and no checked entry.
  menu = rowMenu("weird", false, QString("social"), options);  // matches no entry; not changed
  EXPECT_EQ(menu.label, "weird");
  EXPECT_EQ(menu.color, std::nullopt);
  EXPECT_FALSE(menu.bold);
  EXPECT_EQ(menu.entries, (QStringList{"Games", "Social"}));
  EXPECT_EQ(menu.defaultLabel, std::nullopt);
  // A default that is missing or matches no option yields no default label.
  EXPECT_EQ(rowMenu("games", true, QString("gone"), options).defaultLabel, std::nullopt);
  EXPECT_EQ(rowMenu("games", true, std::nullopt, options).defaultLabel, std::nullopt);

  model::CategoryRow row;
  row.key = "mac:com.example.app";
  row.category = "games";
  // Picking the category the row already has sends nothing.
  EXPECT_EQ(categoryPick(row, "games"), std::nullopt);
  EXPECT_EQ(categoryPick(row, "social"),
            QVariant(QVariantMap{{"SetCategory", QVariantMap{{"key", row.key}, {"category", "social"}}}}));
  const QVariantMap reset = categoryReset(row).toMap()["SetCategory"].toMap();
  // The reset sends an explicit null of type nullptr, not an invalid QVariant, and the test checks
  // both.
  EXPECT_TRUE(reset["category"].isNull());
  EXPECT_EQ(reset["category"].typeId(), QMetaType::Nullptr);

  model::GroupRow group;
  group.category = "games";
  group.group = "distracting";
  EXPECT_EQ(groupPick(group, "distracting"), std::nullopt);
  EXPECT_EQ(eventName(*groupPick(group, "neutral")), "SetGroup");
  // Groups follow the same rule as categories: the current group sends nothing, any other sends
  // SetGroup, and a reset sends a nullptr group.
  EXPECT_EQ(groupReset(group).toMap()["SetGroup"].toMap()["group"].typeId(), QMetaType::Nullptr);
}

TEST(CategoryRows, MenuWidthFromTheWidestCheckedTitle) {
  EXPECT_EQ(menuEntryTitle("Games", true), "Games  \u2713");
  EXPECT_EQ(menuEntryTitle("Games", false), "Games");
  const RowMenuLook look = rowMenuLook();
  // The last two values, 12 and 200, are the trailing padding and the minimum width; the cases
  // below show 26 is the leading padding.
  EXPECT_EQ(look, (RowMenuLook{14, 9, 8, 26, 12, 200}));
  const struct {
    QList<double> widths;
    double expected;
  } cases[] = {
      {{171.3, 90, 120}, 26 + 172 + 12},  // the widest, rounded up, between the paddings
      {{90, 171.3}, 26 + 172 + 12},       // wherever it stands
      {{100, 40}, 200},                   // short titles: the minimum
      {{}, 200},                          // no entries
      {{std::nan(""), 300}, 26 + 300 + 12},
  };
  // The widest title is rounded up (171.3 to 172) and padded, e.g. 26 + 172 + 12 = 210; below 200
  // the minimum wins, and a NaN width is passed over, leaving 26 + 300 + 12 = 338.
  for (const auto& c : cases) EXPECT_EQ(rowMenuWidth(c.widths, look), c.expected) << c.widths.size();
}

// `rows` with the steps applied as a list model applies them.
QStringList applied(QStringList rows, const QList<RowEdit>& edits, const QStringList& to) {
  // Steps run in order, each on the list the previous one left; an insert copies keys from the
  // target at the same positions, so it only fits once the rows before it already match.
  for (const RowEdit& e : edits) {
    if (e.kind == RowEdit::Kind::Remove) rows.remove(e.at, e.count);
    if (e.kind == RowEdit::Kind::Insert)
      for (int k = 0; k < e.count; ++k) rows.insert(e.at + k, to[e.at + k]);
    // A move shifts a single row from `from` to `at`; count is not read for moves here.
    if (e.kind == RowEdit::Kind::Move) rows.move(e.from, e.at);
  }
  return rows;
}

TEST(KeyedEdits, StepsTurnTheOldKeysIntoTheNew) {
  using K = RowEdit::Kind;
  struct Case {
    QStringList from, to;
    QList<RowEdit> edits;
  };
  // Each edit is {kind, at, count, from}. In the last case the removes run from the back so
  // earlier indices hold: dropping y,z then x leaves a,b; moving row 1 to 0 gives b,a; inserting
  // to[1] at 1 gives b,n,a.
  const Case cases[]{
      {{"a", "b", "c"}, {"a", "b", "c"}, {}},
      {{}, {"a", "b"}, {{K::Insert, 0, 2, 0}}},
      {{"a", "b"}, {}, {{K::Remove, 0, 2, 0}}},
      {{"a", "c"}, {"a", "b", "c"}, {{K::Insert, 1, 1, 0}}},  // an app moves into the changed list
      {{"a", "b", "c"}, {"a", "c"}, {{K::Remove, 1, 1, 0}}},  // and out of it
      {{"a", "b", "c", "d"}, {"d", "a", "b", "c"}, {{K::Move, 0, 1, 3}}},
      {{"a", "b", "c"}, {"x", "y"}, {{K::Remove, 0, 3, 0}, {K::Insert, 0, 2, 0}}},  // another device's apps
      {{"a", "x", "b", "y", "z"}, {"b", "n", "a"}, {{K::Remove, 3, 2, 0}, {K::Remove, 1, 1, 0}, {K::Move, 0, 1, 1}, {K::Insert, 1, 1, 0}}},
  };
  for (const Case& c : cases) {
    const auto edits = keyedEdits(c.from, c.to);
    EXPECT_EQ(edits, c.edits) << c.from.join(',').toStdString() << " -> " << c.to.join(',').toStdString();
    EXPECT_EQ(applied(c.from, edits, c.to), c.to);
  }
  // Any two orders of any two subsets: the steps arrive at the new list.
  std::mt19937 random(7);
  QStringList keys;
  for (int k = 0; k < 12; ++k) keys.append(QString::number(k));
  // The random rounds check only that the steps reach the target, not which steps are chosen; the
  // fixed seed keeps every run the same.
  for (int round = 0; round < 300; ++round) {
    auto pick = [&] {
      QStringList out = keys;
      std::shuffle(out.begin(), out.end(), random);
      // Truncating the shuffled keys to a size from 0 to 12 makes each pick a random order of a
      // random subset, the empty list included.
      out.resize(std::uniform_int_distribution<int>(0, 12)(random));
      return out;
    };
    const QStringList from = pick(), to = pick();
    EXPECT_EQ(applied(from, keyedEdits(from, to), to), to) << from.join(',').toStdString() << " -> " << to.join(',').toStdString();
  }
}

TEST(CategoriesScreen, GroupsSectionNeedsRowsAndOptions) {
  model::CategoriesVm c;
  EXPECT_FALSE(showsGroups(c));
  c.groups = QList<model::GroupRow>{};
  c.groupOptions = QList<model::GroupOption>{};
  // Groups show only when the rows are present and non-empty and the options are present, even if
  // empty.
  EXPECT_FALSE(showsGroups(c));  // empty rows
  c.groups->append(model::GroupRow{});
  EXPECT_TRUE(showsGroups(c));   // options present though empty
  c.groupOptions.reset();
  EXPECT_FALSE(showsGroups(c));
  // Without a title of its own the section falls back to "Groups".
  EXPECT_EQ(groupsTitle(c), "Groups");
  c.groupsTitle = "Productivity";
  EXPECT_EQ(groupsTitle(c), "Productivity");
}

TEST(SetupSteps, TintsStatusesAndEvents) {
  EXPECT_EQ(stepTint(QString("purple")), "purpleColor");
  EXPECT_EQ(stepTint(QString("green")), "greenColor");
  EXPECT_EQ(stepTint(QString("gray")), "grayColor");
  // Tints match case-sensitively, so "Purple" and an absent tint both fall back to accentBlue.
  EXPECT_EQ(stepTint(QString("Purple")), "accentBlue");
  EXPECT_EQ(stepTint(std::nullopt), "accentBlue");
  EXPECT_EQ(stepSymbol(std::nullopt), "checklist");
  EXPECT_EQ(stepSymbol(QString("lock.shield")), "lock.shield");

  struct Case {
    const char* status;
    bool checkmark;
    const char* color;
    double opacity;
  };
  // Only "ok" gets the check mark, only "blocked" is dimmed to 0.45, and unknown statuses look
  // like "skipped".
  const Case cases[]{{"ok", true, "greenColor", 1},          {"waiting", false, "orangeColor", 1},
                     {"todo", false, "accentBlue", 1},       {"blocked", false, "tertiaryText", 0.45},
                     {"skipped", false, "tertiaryText", 1},  {"optional", false, "tertiaryText", 1},
                     {"whatever", false, "tertiaryText", 1}};
  for (const Case& c : cases) {
    const auto look = stepStatusLook(c.status);
    EXPECT_EQ(look.checkmark, c.checkmark) << c.status;
    EXPECT_EQ(look.color, c.color) << c.status;
    EXPECT_EQ(look.opacity, c.opacity) << c.status;
  }

  model::SetupVm s;
  // Continue sends nothing until the setup is ready.
  EXPECT_EQ(continueEvent(s), std::nullopt);
  s.ready = true;
  EXPECT_EQ(continueEvent(s), QVariant(QVariantMap{{"SetupAction", "continue"}}));
  const model::SetupButton login{"Open at login", model::JSONValue(model::JSONValue::Object{{"loginItem", model::JSONValue(true)}}), false};
  // A JSON object action becomes a nested QVariantMap under SetupAction, with its boolean kept.
  EXPECT_EQ(setupButtonEvent(login), QVariant(QVariantMap{{"SetupAction", QVariantMap{{"loginItem", true}}}}));
}

}  // namespace
}  // namespace panel::views
