/*
 * Tests the strict view-model decoder against the full fixture document. One test reads known
 * values at every depth, one walks the field lists to check that every key written is known, and
 * one mutates every reachable field by removing it, nulling it and giving it the wrong kind. A
 * table of hand edits pins edge cases such as whole numbers, empty lists and free-form actions.
 * The last tests cover JSONValue round trips, Infos lookup, title() and the icon and
 * preparing-card equalities.
 */
#include "Panel/model/view_model.h"

#include <gtest/gtest.h>

#include <QSet>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Panel/testing/qt_support.h"
#include "Panel/testing/view_fixture.h"

namespace panel::model {
namespace {

using panel::testing::at;
using panel::testing::erase;
using panel::testing::fullView;
using panel::testing::set;
using util::json::Array;
using util::json::Object;
using util::json::Value;

// Records a test failure carrying the decoder's message when the decode fails, then returns a
// default ViewModel so callers can keep comparing instead of dereferencing an error.
ViewModel decoded(const Value& document) {
  auto vm = decodeViewModel(document);
  EXPECT_TRUE(vm.has_value()) << (vm ? "" : vm.error().message.toStdString());
  return vm ? *vm : ViewModel{};
}

// The mirror of decoded(): expects failure and returns the fault message, or an empty string when
// the decode unexpectedly succeeded.
QString failure(const Value& document) {
  auto vm = decodeViewModel(document);
  EXPECT_FALSE(vm.has_value()) << "decoded although it should fail";
  return vm ? QString() : vm.error().message;
}

// Spot-checks values across every nesting depth: optionals that must be present, members that must
// read as none (a tip row's color, an icon's symbol), fractional parts kept exact, and the
// free-form actions of setup and banner buttons.
TEST(ViewModelDecode, ReadsWhatTheCoresWriterWrites) {
  const ViewModel vm = decoded(fullView());
  EXPECT_EQ(vm.locale, "en");
  EXPECT_EQ(vm.mode, "month");
  EXPECT_EQ(vm.device, "ios");
  EXPECT_EQ(vm.t.title, "Dwellbook");
  ASSERT_TRUE(vm.t.infos);
  EXPECT_EQ(vm.rangeLabel, "January 2025");
  EXPECT_EQ(vm.prevDisabled, true);
  EXPECT_EQ(vm.refreshing, true);
  EXPECT_EQ(vm.anchor, "2025-01-15");

  ASSERT_TRUE(vm.dash);
  const Dashboard& d = *vm.dash;
  EXPECT_EQ(d.hero.value, "3h 12m");
  ASSERT_TRUE(d.hero.side);
  EXPECT_EQ(d.hero.side->label, "Pickups");
  EXPECT_TRUE(d.chart.week);
  EXPECT_EQ(d.chart.yMax, 43200.0);
  ASSERT_EQ(d.chart.bars.size(), 31);
  EXPECT_EQ(d.chart.bars[0].parts, (QList<double>{3637.5, 2401.0, 1800.25, 600.0}));
  EXPECT_EQ(d.chart.bars[0].tip.rows[2].color, std::nullopt);
  EXPECT_EQ(d.chart.keys[3], (Key{"Other", std::nullopt}));
  ASSERT_TRUE(d.chart.marks);
  EXPECT_EQ(d.chart.marks->size(), 5);
  EXPECT_EQ(d.list.rows.size(), 50);
  EXPECT_EQ(d.list.rows[0].icon.image, "com.example.app0");
  EXPECT_EQ(d.list.rows[0].icon.symbol, std::nullopt);
  EXPECT_EQ(d.table.rows[0].size(), 6);
  EXPECT_EQ(d.dist.rows.size(), 10);
  EXPECT_EQ(d.dist.total->cells.size(), 24);
  EXPECT_EQ(d.dist.total->cells[1].tip.rows[0], (QStringList{"Messages", "32m"}));
  EXPECT_EQ(d.dist.slices[0].icon->symbol, "social");
  EXPECT_EQ(d.dist.slices[0].fill, 0.42);
  ASSERT_TRUE(d.pickups);
  EXPECT_EQ(d.pickups->byHour->size(), 24);
  EXPECT_EQ(d.pickups->first[0].count, 300);
  EXPECT_EQ(d.pickups->first[0].selected, true);
  EXPECT_EQ(d.pickups->week->bars.size(), 31);
  EXPECT_EQ(d.pickups->stats->at(0).mark, true);
  EXPECT_EQ(d.check[1].info, "websites");
  EXPECT_EQ(d.check[0].info, std::nullopt);
  ASSERT_TRUE(d.weekStrip);
  EXPECT_EQ(d.weekStrip->bars[1].parts, std::nullopt);
  EXPECT_EQ(d.period, "ios-month-2025-01-01");

  ASSERT_TRUE(vm.categories);
  EXPECT_EQ(vm.categories->changed[0].defaultCategory, "social");
  EXPECT_EQ(vm.categories->groups->at(0).group, "distracting");
  EXPECT_EQ(vm.categories->device, "all");
  ASSERT_TRUE(vm.setup);
  EXPECT_EQ(vm.setup->steps[0].buttons[0].action.kind(), JSONValue::Kind::Object);
  EXPECT_EQ(vm.bannerAction->action, JSONValue(QString("restartSync")));
  EXPECT_EQ(vm.preparing->fraction, 0.25);
}

// The field lists against the writer: every key the core writes is one the
// panel reads (a misspelt optional key would otherwise read as absent).
template <class T>
void expectKeysKnown(const Value& v, const std::string& path);

// Dispatches on the member's C++ type: optionals unwrap when not null, records recurse, and lists
// recurse into each element only when the element type is itself a record. QString is excluded by
// name because it also has a value_type.
template <class M>
void expectMemberKeysKnown(const Value& v, const std::string& path) {
  if constexpr (kIsOptional<M>) {
    // A null optional has nothing inside to check; the decoder reads it as absent.
    if (!v.is_null()) expectMemberKeysKnown<typename M::value_type>(v, path);
  } else if constexpr (Described<M>) {
    expectKeysKnown<M>(v, path);
  } else if constexpr (requires { typename M::value_type; } && !std::is_same_v<M, QString>) {
    if constexpr (Described<typename M::value_type>) {
      // Every element is checked here, unlike collect() below, which descends into the first only.
      for (std::size_t i = 0; i < v.as_array().size(); ++i) {
        expectKeysKnown<typename M::value_type>(v.as_array()[i], path + "[" + std::to_string(i) + "]");
      }
    }
  }
}

template <class T>
void expectKeysKnown(const Value& v, const std::string& path) {
  // ASSERT in a void helper returns from this call only, so a non-object ends this branch while
  // the rest of the walk goes on.
  ASSERT_TRUE(v.is_object()) << path;
  QSet<QString> known;
  // Collects the declared keys while recursing into each member present; the loop below then flags
  // any key that no field names.
  forEachField<T>([&](const auto& f) {
    known.insert(QString::fromUtf8(f.name.data(), f.name.size()));
    if (const Value* member = v.find(f.name)) {
      expectMemberKeysKnown<typename std::decay_t<decltype(f)>::MemberType>(*member, path + "." + std::string(f.name));
    }
  });
  for (const auto& [key, _] : v.as_object()) {
    // Matching is exact and case-sensitive, so a key the writer spells differently is reported
    // here.
    EXPECT_TRUE(known.contains(QString::fromStdString(key))) << "unknown key " << path << "." << key;
  }
}

TEST(ViewModelDecode, KnowsEveryKeyTheWriterWrites) { expectKeysKnown<ViewModel>(fullView(), "vm"); }

// Every field reached in the full document, first list elements only, with
// its path: the table the mutation test below runs over.
struct FieldCase {
  // Each step is a key or a list index, resolved in turn by follow().
  std::vector<panel::testing::PathStep> path;  // of the object holding the key
  std::string pathText;
  std::string_view key;
  bool required = false;
  bool freeForm = false;  // a JSONValue: any kind and null are values
  // The value that must be rejected under this key; stays null for free-form fields, which take
  // any kind.
  Value wrongKind;
};

template <class T>
void collect(const Value& v, std::vector<panel::testing::PathStep> path, std::string pathText,
             std::vector<FieldCase>& out);

// A JSON value each member type must reject: a number for text, a text for a double, a bool for a
// qint64 (any whole number would decode), a number for a bool, an array for a record, an object
// for any list.
template <class M>
Value wrongKindFor() {
  if constexpr (std::is_same_v<M, QString>) return Value(1);
  else if constexpr (std::is_same_v<M, double>) return Value("1");
  else if constexpr (std::is_same_v<M, qint64>) return Value(true);
  else if constexpr (std::is_same_v<M, bool>) return Value(1);
  else if constexpr (Described<M>) return Value(Array{});
  else return Value(Object{});  // lists
}

// Same dispatch as expectMemberKeysKnown, but only the first element of a list of records is
// descended into, which bounds the case count; an empty list adds no inner cases.
template <class M>
void collectMember(const Value& v, std::vector<panel::testing::PathStep> path, std::string pathText,
                   std::vector<FieldCase>& out) {
  if constexpr (kIsOptional<M>) {
    if (!v.is_null()) collectMember<typename M::value_type>(v, path, pathText, out);
  } else if constexpr (Described<M>) {
    collect<M>(v, path, pathText, out);
  } else if constexpr (requires { typename M::value_type; } && !std::is_same_v<M, QString>) {
    if constexpr (Described<typename M::value_type>) {
      if (!v.as_array().empty()) {
        // The index goes on the step path while "[0]" goes on the text, so both name the same
        // element.
        path.emplace_back(std::size_t{0});
        collect<typename M::value_type>(v.as_array()[0], path, pathText + "[0]", out);
      }
    }
  }
}

template <class T>
void collect(const Value& v, std::vector<panel::testing::PathStep> path, std::string pathText,
             std::vector<FieldCase>& out) {
  // Every field gets one case whether or not its key is present in the fixture; only present
  // members are descended into.
  forEachField<T>([&](const auto& f) {
    using Member = typename std::decay_t<decltype(f)>::MemberType;
    using Plain = typename IsOptional<Member>::type;
    // Required means the member is not a std::optional; a JSONValue member is free-form and gets
    // no wrong kind.
    FieldCase c{path, pathText, f.name, !kIsOptional<Member>, std::is_same_v<Member, JSONValue>, Value()};
    // The wrong kind is chosen from the held type, so an optional double gets the same text value
    // as a required double.
    if constexpr (!std::is_same_v<Member, JSONValue>) c.wrongKind = wrongKindFor<Plain>();
    out.push_back(c);
    if (const Value* member = v.find(f.name)) {
      auto inner = path;
      inner.emplace_back(f.name);
      // Root fields get bare paths such as "dash", deeper ones dotted paths such as "dash.hero",
      // as the decoder's fault messages name them.
      collectMember<Member>(*member, inner, pathText.empty() ? std::string(f.name) : pathText + "." + std::string(f.name),
                            out);
    }
  });
}

// Precondition: every step exists in the document. Paths made by collect() from the same fixture
// meet it, since each copy is edited only at the final key.
Value& follow(Value& document, const std::vector<panel::testing::PathStep>& path) {
  Value* v = &document;
  for (const auto& step : path) {
    if (const auto* key = std::get_if<std::string_view>(&step)) v = &v->as_object().find(*key)->second;
    else v = &v->as_array()[std::get<std::size_t>(step)];
  }
  return *v;
}

// For every collected field, three edits of a fresh copy of the fixture: the key removed, the key
// set to null, the key set to a value of the wrong kind.
TEST(ViewModelDecode, EveryFieldFollowsTheRules) {
  const Value base = fullView();
  std::vector<FieldCase> cases;
  collect<ViewModel>(base, {}, "", cases);
  // A floor on the case count, so a walk that stops recursing early fails here instead of passing
  // with few cases.
  ASSERT_GT(cases.size(), 250u);
  for (const FieldCase& c : cases) {
    const std::string where = (c.pathText.empty() ? "" : c.pathText + ".") + std::string(c.key);
    SCOPED_TRACE(where);
    {  // absent
      Value doc = base;
      // Removing a required key must fail with exactly the path and "missing required key", for
      // example "dash.hero.label: missing required key".
      follow(doc, c.path).as_object().erase(std::string(c.key));
      auto vm = decodeViewModel(doc);
      if (c.required) {
        ASSERT_FALSE(vm.has_value());
        EXPECT_EQ(vm.error().message.toStdString(), where + ": missing required key");
      } else {
        EXPECT_TRUE(vm.has_value());
      }
    }
    {  // null
      Value doc = base;
      // insert_or_assign also adds the key when the fixture left it out, so every declared field
      // is tried.
      follow(doc, c.path).as_object().insert_or_assign(std::string(c.key), Value());
      auto vm = decodeViewModel(doc);
      // Null reads as absent: it passes for optional keys and fails for required ones, except a
      // free-form action, where null is a value.
      EXPECT_EQ(vm.has_value(), !c.required || c.freeForm);
    }
    if (!c.freeForm) {  // a value of another kind, under a required or an optional key alike
      Value doc = base;
      follow(doc, c.path).as_object().insert_or_assign(std::string(c.key), c.wrongKind);
      auto vm = decodeViewModel(doc);
      // Only the path prefix is checked here; the wording of what was expected and found is pinned
      // in FaultNamesPathAndKind.
      ASSERT_FALSE(vm.has_value());
      EXPECT_TRUE(vm.error().message.startsWith(QString::fromStdString(where))) << vm.error().message.toStdString();
    }
  }
}

// Removes every null-valued key at any depth, turning null optionals into absent ones.
void dropNullKeys(Value& v) {
  if (v.is_array()) {
    for (Value& item : v.as_array()) dropNullKeys(item);
  } else if (v.is_object()) {
    Object& object = v.as_object();
    // Erasing before the recursion means only the surviving members are visited.
    std::erase_if(object, [](const auto& entry) { return entry.second.is_null(); });
    for (auto& [_, member] : object) dropNullKeys(member);
  }
}

// Adds two unrecognised keys to every object at any depth, but leaves the inside of action values
// alone, since extra keys there would change the free-form value and the comparison would fail.
void addStrangerKeys(Value& v) {
  if (v.is_array()) {
    for (Value& item : v.as_array()) addStrangerKeys(item);
  } else if (v.is_object()) {
    for (auto& [key, member] : v.as_object()) {
      if (key != "action") addStrangerKeys(member);  // a button's action is free-form: every key counts
    }
    v.as_object().emplace("zzUnknown", Object{{"nested", Array{1, "x"}}});
    v.as_object().emplace("Title", 3);  // a known key in another case is another key
  }
}

// Both edited documents must decode equal to the untouched one: absent and null optionals read
// alike and unknown keys are ignored.
TEST(ViewModelDecode, AbsentAndNullOptionalsAndUnknownKeysReadAlike) {
  const ViewModel reference = decoded(fullView());
  Value withoutNulls = fullView();
  dropNullKeys(withoutNulls);
  EXPECT_EQ(decoded(withoutNulls), reference);
  Value withStrangers = fullView();
  addStrangerKeys(withStrangers);
  EXPECT_EQ(decoded(withStrangers), reference);
}

// The Parts' own cases, one row each: an edit of the full document and what
// the decode gives.
struct EditCase {
  const char* name;
  std::function<void(Value&)> edit;
  std::function<void(const ViewModel&)> check;  // null: the decode must fail
};

// Each row edits a fresh fixture; a row with a check must decode and pass it, a row without one
// must fail to decode.
TEST(ViewModelDecode, EditsOfTheDocument) {
  using panel::testing::PathStep;
  const std::vector<EditCase> cases{
      {"refreshing 1 is not a bool", [](Value& d) { set(d, {}, "refreshing", 1); }, nullptr},
      {"nextDisabled absent", [](Value& d) { erase(d, {}, "nextDisabled"); }, nullptr},
      {"prevDisabled absent", [](Value& d) { erase(d, {}, "prevDisabled"); },
       [](const ViewModel& vm) { EXPECT_EQ(vm.prevDisabled, std::nullopt); }},
      {"fraction 1 reads 1.0", [](Value& d) { set(d, {"preparing"}, "fraction", 1); },
       [](const ViewModel& vm) { EXPECT_EQ(vm.preparing->fraction, 1.0); }},
      {"bar dim 0", [](Value& d) { set(d, {"dash", "chart", "bars", std::size_t{4}}, "dim", 0); }, nullptr},
      {"tick v 3600 reads 3600.0", [](Value& d) { set(d, {"dash", "chart", "ticks", std::size_t{1}}, "v", 3600); },
       [](const ViewModel& vm) { EXPECT_EQ(vm.dash->chart.ticks[1].v, 3600.0); }},
      {"count 3.5", [](Value& d) { set(d, {"dash", "pickups", "week", "bars", std::size_t{2}}, "count", 3.5); },
       nullptr},
      {"count 3", [](Value& d) { set(d, {"dash", "pickups", "week", "bars", std::size_t{2}}, "count", 3); },
       [](const ViewModel& vm) { EXPECT_EQ(vm.dash->pickups->week->bars[2].count, 3); }},
      {"count 3.0 is a whole number",
       [](Value& d) { set(d, {"dash", "pickups", "week", "bars", std::size_t{2}}, "count", 3.0); },
       [](const ViewModel& vm) { EXPECT_EQ(vm.dash->pickups->week->bars[2].count, 3); }},
      {"count \"3\"", [](Value& d) { set(d, {"dash", "pickups", "first", std::size_t{1}}, "count", "3"); }, nullptr},
      {"count 2^63", [](Value& d) { set(d, {"dash", "pickups", "first", std::size_t{1}}, "count", 9223372036854775808ull); },
       nullptr},
      {"count -2^63", [](Value& d) { set(d, {"dash", "pickups", "first", std::size_t{1}}, "count", INT64_MIN); },
       [](const ViewModel& vm) { EXPECT_EQ(vm.dash->pickups->first[1].count, INT64_MIN); }},
      {"count 1e300", [](Value& d) { set(d, {"dash", "pickups", "first", std::size_t{1}}, "count", 1e300); }, nullptr},
      {"step n 1.5", [](Value& d) { set(d, {"setup", "steps", std::size_t{1}}, "n", 1.5); }, nullptr},
      {"defaultLabel deep in the categories",
       [](Value& d) { erase(d, {"categories", "apps", std::size_t{1}}, "defaultLabel"); }, nullptr},
      {"defaultCategory null", [](Value& d) { set(d, {"categories", "apps", std::size_t{1}}, "defaultCategory", nullptr); },
       [](const ViewModel& vm) { EXPECT_EQ(vm.categories->apps[1].defaultCategory, std::nullopt); }},
      {"groups empty is present", [](Value& d) { set(d, {"categories"}, "groups", Array{}); },
       [](const ViewModel& vm) { EXPECT_EQ(vm.categories->groups, QList<GroupRow>{}); }},
      {"option without label", [](Value& d) { erase(d, {"categories", "groupOptions", std::size_t{1}}, "label"); },
       nullptr},
      {"week bar parts null and []",
       [](Value& d) {
         set(d, {"dash", "weekStrip", "bars", std::size_t{0}}, "parts", nullptr);
         set(d, {"dash", "weekStrip", "bars", std::size_t{1}}, "parts", Array{});
       },
       [](const ViewModel& vm) {
         EXPECT_EQ(vm.dash->weekStrip->bars[0].parts, std::nullopt);
         // An empty list stays present and differs from none.
         EXPECT_EQ(vm.dash->weekStrip->bars[1].parts, QList<double>{});
       }},
      {"marks null",
       [](Value& d) { set(d, {"dash", "chart"}, "marks", nullptr); },
       [](const ViewModel& vm) { EXPECT_EQ(vm.dash->chart.marks, std::nullopt); }},
      {"marks []", [](Value& d) { set(d, {"dash", "chart"}, "marks", Array{}); },
       [](const ViewModel& vm) { EXPECT_EQ(vm.dash->chart.marks, QList<Mark>{}); }},
      {"hero delta empty", [](Value& d) { set(d, {"dash", "hero"}, "delta", ""); },
       [](const ViewModel& vm) { EXPECT_EQ(vm.dash->hero.delta, ""); }},
      {"slices missing", [](Value& d) { erase(d, {"dash", "dist"}, "slices"); }, nullptr},
      {"slices empty", [](Value& d) { set(d, {"dash", "dist"}, "slices", Array{}); },
       [](const ViewModel& vm) { EXPECT_TRUE(vm.dash->dist.slices.isEmpty()); }},
      {"pickups with only its four required keys",
       [](Value& d) {
         // Replaces the whole pickups object, so every key but these four is absent.
         at(d, {"dash", "pickups"}) = Object{{"label", "Pickups"}, {"value", "7"}, {"firstLabel", "First"}, {"first", Array{}}};
       },
       [](const ViewModel& vm) {
         // The four required values are kept and every other member reads as its default: none or
         // empty.
         EXPECT_EQ(*vm.dash->pickups, (Pickups{"Pickups", "7", "First", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}}));
       }},
      {"byHour of 23", [](Value& d) { at(d, {"dash", "pickups", "byHour"}).as_array().pop_back(); },
       [](const ViewModel& vm) { EXPECT_EQ(vm.dash->pickups->byHour->size(), 23); }},
      {"firstPickupCarried text", [](Value& d) { set(d, {"dash", "pickups"}, "firstPickupCarried", "yes"); }, nullptr},
      {"check info a number", [](Value& d) { set(d, {"dash", "check", std::size_t{0}}, "info", 2); }, nullptr},
      {"check info macLock", [](Value& d) { set(d, {"dash", "check", std::size_t{0}}, "info", "macLock"); },
       [](const ViewModel& vm) { EXPECT_EQ(vm.dash->check[0].info, "macLock"); }},
      {"check empty", [](Value& d) { set(d, {"dash"}, "check", Array{}); },
       [](const ViewModel& vm) { EXPECT_TRUE(vm.dash->check.isEmpty()); }},
      {"dashboard without pickups, weekStrip and period",
       [](Value& d) {
         erase(d, {"dash"}, "pickups");
         erase(d, {"dash"}, "weekStrip");
         erase(d, {"dash"}, "period");
       },
       [](const ViewModel& vm) {
         // Each of the three may be absent on its own without failing the dashboard.
         EXPECT_FALSE(vm.dash->pickups || vm.dash->weekStrip || vm.dash->period);
       }},
      {"a cell tip row of one text and of three",
       [](Value& d) {
         set(d, {"dash", "dist", "rows", std::size_t{0}, "cells", std::size_t{0}, "tip"}, "rows",
             Array{Array{"only"}, Array{"a", "b", "c"}});
       },
       [](const ViewModel& vm) {
         // Tip rows may hold any number of texts, one or three here.
         EXPECT_EQ(vm.dash->dist.rows[0].cells[0].tip.rows, (QList<QStringList>{{"only"}, {"a", "b", "c"}}));
       }},
      {"a table of uneven rows",
       [](Value& d) {
         set(d, {"dash"}, "table", Object{{"head", Array{"A", "B"}}, {"rows", Array{Array{"1"}, Array{"1", "2", "3"}}}});
       },
       [](const ViewModel& vm) { EXPECT_EQ(vm.dash->table.rows[1].size(), 3); }},
      {"an icon of letter and badge only",
       [](Value& d) { at(d, {"dash", "list", "rows", std::size_t{0}, "icon"}) = Object{{"letter", "M"}, {"badge", false}}; },
       [](const ViewModel& vm) { EXPECT_EQ(vm.dash->list.rows[0].icon, (IconVm{std::nullopt, "M", false, {}, {}})); }},
      {"a list without rows", [](Value& d) { erase(d, {"dash", "list"}, "rows"); }, nullptr},
      {"a button without action", [](Value& d) { erase(d, {"bannerAction"}, "action"); }, nullptr},
      {"a button whose action is null", [](Value& d) { set(d, {"bannerAction"}, "action", nullptr); },
       [](const ViewModel& vm) { EXPECT_EQ(vm.bannerAction->action.kind(), JSONValue::Kind::Null); }},
      {"an element of a list that is not an object",
       [](Value& d) { at(d, {"dash", "legend"}).as_array().push_back(Value("Social")); }, nullptr},
      {"the root an array", [](Value& d) { d = Array{}; }, nullptr},
  };
  // Each row starts from a fresh fixture, so edits never accumulate between rows.
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Value doc = fullView();
    c.edit(doc);
    auto vm = decodeViewModel(doc);
    if (c.check) {
      // On an unexpected failure the decoder's message is printed.
      ASSERT_TRUE(vm.has_value()) << vm.error().message.toStdString();
      c.check(*vm);
    } else {
      EXPECT_FALSE(vm.has_value());
    }
  }
}

// Pins the exact fault texts: the dotted path with list indices, then what was expected and what
// was found; a fault at the top is named "(root)".
TEST(ViewModelDecode, FaultNamesPathAndKind) {
  Value doc = fullView();
  erase(doc, {"dash", "list", "rows", std::size_t{3}, "icon"}, "letter");
  EXPECT_EQ(failure(doc), "dash.list.rows[3].icon.letter: missing required key");
  doc = fullView();
  set(doc, {}, "refreshing", 1);
  EXPECT_EQ(failure(doc), "refreshing: expected a bool, found the number 1");
  doc = fullView();
  set(doc, {"dash", "pickups", "first", std::size_t{0}}, "count", 2.5);
  // 2.5 is a number but not a whole one, so the qint64 field rejects it with the range wording.
  EXPECT_EQ(failure(doc), "dash.pickups.first[0].count: expected a whole number within 64 bits, found the number 2.5");
  EXPECT_EQ(failure(Value("x")), "(root): expected an object, found a text");
}

// Each row puts one action under bannerAction and checks the kind read and the QVariant any()
// gives back; the number 1 comes back as the double 1.0.
TEST(JSONValue, DecodesByKindAndConvertsBack) {
  struct Row {
    Value action;
    JSONValue::Kind kind;
    QVariant any;
  };
  const std::vector<Row> rows{
      {Value("recheck"), JSONValue::Kind::String, QVariant(QString("recheck"))},
      {Value(1), JSONValue::Kind::Number, QVariant(1.0)},
      {Value(true), JSONValue::Kind::Bool, QVariant(true)},
      {Value(), JSONValue::Kind::Null, QVariant::fromValue(nullptr)},
      {Value(Object{{"loginItem", true}}), JSONValue::Kind::Object, QVariantMap{{"loginItem", true}}},
      {Value(Array{2.5, "a", nullptr, Array{}, Object{}}), JSONValue::Kind::Array,
       QVariantList{2.5, QString("a"), QVariant::fromValue(nullptr), QVariantList{}, QVariantMap{}}},
  };
  for (const Row& row : rows) {
    Value doc = fullView();
    set(doc, {"bannerAction"}, "action", row.action);
    const ViewModel vm = decoded(doc);
    const JSONValue& action = vm.bannerAction->action;
    EXPECT_EQ(action.kind(), row.kind);
    EXPECT_EQ(action.any(), row.any) << util::json::write(row.action);
    // QVariant equality can treat numbers of different types as equal, so the type id is compared
    // on its own to tell an int from a double.
    EXPECT_EQ(action.any().typeId(), row.any.typeId());
  }
  // Lists keep element order and each element's kind, whatever order Kind lists them in.
  const JSONValue list = JSONValue::from(Value(Array{2.5, "a", nullptr, Array{}, Object{}}));
  std::vector<JSONValue::Kind> kinds;
  for (const JSONValue& item : list.array()) kinds.push_back(item.kind());
  EXPECT_EQ(kinds, (std::vector<JSONValue::Kind>{JSONValue::Kind::Number, JSONValue::Kind::String,
                                                JSONValue::Kind::Null, JSONValue::Kind::Array,
                                                JSONValue::Kind::Object}));
}

TEST(ViewModelHelpers, InfoTextsTitleAndEqualities) {
  const Infos infos{"W", "N", "P", QString("L")};
  EXPECT_EQ(infos.text(u"websites"), "W");
  EXPECT_EQ(infos.text(u"notifications"), "N");
  EXPECT_EQ(infos.text(u"pickups"), "P");
  // Matching is exact: "macLock" has a field but no text here, and a capitalised key or the empty
  // key gives none too.
  for (QStringView key : {QStringView(u"macLock"), QStringView(u"Websites"), QStringView(u"")}) {
    EXPECT_EQ(infos.text(key), std::nullopt) << key.toString().toStdString();
  }

  ViewModel vm = decoded(fullView());
  // The fixture carries a setup screen, so title() gives its title; once setup is reset it falls
  // back to the labels' title.
  EXPECT_EQ(vm.title(), "Set up Dwellbook");
  vm.setup.reset();
  EXPECT_EQ(vm.title(), "Dwellbook");

  const IconVm plain{std::nullopt, "M", false, {}, {}};
  const IconVm other{std::nullopt, "M", false, {}, QString("other")};
  EXPECT_NE(plain, other);
  // Icons differing only in symbol must hash differently, and equal icons must hash alike.
  EXPECT_NE(qHash(plain), qHash(other));
  EXPECT_EQ(qHash(plain), qHash(IconVm{std::nullopt, "M", false, {}, {}}));
  // An absent text and the empty text are different icons.
  EXPECT_NE(plain, (IconVm{QString(""), "M", false, {}, {}}));
  // The presence flag mixed into the hash keeps none and "" apart.
  EXPECT_NE(qHash(plain), qHash(IconVm{QString(""), "M", false, {}, {}}));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The defaulted operator== compares the doubles, and NaN is unequal even to itself, so two
  // otherwise identical cards differ.
  EXPECT_NE((PreparingVm{"t", "n", "r", nan, {}, {}}), (PreparingVm{"t", "n", "r", nan, {}, {}}));
  EXPECT_EQ((PreparingVm{"t", "n", "r", {}, {}, {}}), (PreparingVm{"t", "n", "r", {}, {}, {}}));
  // An absent fraction and a fraction of 0.0 are different cards.
  EXPECT_NE((PreparingVm{"t", "n", "r", {}, {}, {}}), (PreparingVm{"t", "n", "r", 0.0, {}, {}}));
}

}  // namespace
}  // namespace panel::model
