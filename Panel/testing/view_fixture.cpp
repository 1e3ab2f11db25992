/*
 * The view models are built in C++ from the shared sample month, and every optional part the
 * writer handles is filled in. They are written with the core's own writer, so tests get exactly
 * the text the core produces. The document helpers walk a parsed value by object keys and list
 * indices. A wrong path becomes a GoogleTest failure instead of a crash, so a mutation test
 * reports the bad step and goes on.
 */
#include "Panel/testing/view_fixture.h"

#include <gtest/gtest.h>

#include "shared/testing/sample_view.h"
#include "shared/view/write.h"

namespace panel::testing {

namespace {

using namespace shared::view;
using catalog::Category;
using catalog::Focus;
namespace setup = shared::setup;

// The two steps differ in status. The first step's two buttons differ in their last field, so the
// writer writes both of that field's values.
setup::SetupVm setupScreen() {
  setup::SetupVm s;
  s.title = "Set up Dwellbook";
  s.intro = "Two steps and the history starts.";
  setup::StepVm access;
  access.n = 1;
  access.title = "Full Disk Access";
  access.icon = "lock.shield";
  access.tint = "purple";
  access.status = setup::Status::kTodo;
  access.status_label = "To do";
  access.lines = {"Dwellbook reads the system's usage streams."};
  access.buttons = {{"Open Settings", setup::OpenPane{setup::Pane::kFullDiskAccess}, true},
                    {"Check again", setup::Recheck{}, false}};
  setup::StepVm login;
  login.n = 2;
  login.title = "Open at login";
  login.icon = "hand.raised.fill";
  login.tint = "green";
  login.status = setup::Status::kOk;
  login.status_label = "Done";
  login.buttons = {{"Turn off", setup::LoginItem{false}, false}};
  s.steps = {access, login};
  s.ready = false;
  s.continue_label = "Continue";
  s.checking = "Checking…";
  return s;
}

// The first row is listed under both changed and apps. The two rows also differ in their boolean
// field and subtitle, so each form reaches the written document.
CategoriesVm categoriesScreen() {
  CategoriesVm c;
  c.title = "Categories";
  c.intro = "Move an app to another category.";
  c.done = "Done";
  c.changed_title = "Changed";
  c.changed_empty = "Nothing changed yet";
  c.apps_title = "All apps";
  c.reset = "Reset";
  c.loading = "Loading app names…";
  c.options = {{Category::kSocial, "Social", "#ff2d55"}, {Category::kGames, "Games", "#ff9500"}};
  CategoryRow row{"com.example.chat",
                  shared::test_support::sample_app_icon(3),
                  "Chat",
                  "iPhone · Social",
                  Category::kGames,
                  true,
                  Category::kSocial,
                  "Social"};
  c.changed = {row};
  c.apps = {row, CategoryRow{"mac:com.example.editor", shared::test_support::sample_app_icon(4), "Editor", "Mac",
                             Category::kProductivity, false, Category::kProductivity, "Productivity"}};
  c.device = shared::app::Device::kAll;
  c.groups_title = "Groups";
  c.groups = {{Category::kGames, shared::test_support::sample_category_icon(Category::kGames), "Games",
               Focus::kDistracting, true}};
  // The second option has no colour, so the document also carries the written form of an absent
  // colour.
  c.group_options = {{Focus::kProductive, "Productive", "#34c759"}, {Focus::kDistracting, "Distracting", std::nullopt}};
  return c;
}

ViewModel fullModel() {
  ViewModel vm = shared::test_support::month_view();
  vm.banner = "Sync looks stuck.";
  vm.banner_action = setup::ButtonVm{"Restart sync", setup::RestartSync{}, true};
  vm.show_groups = true;
  vm.prev_disabled = true;
  vm.refreshing = true;
  vm.categories_editable = true;
  vm.categories = categoriesScreen();
  vm.setup = setupScreen();
  vm.preparing = PreparingVm{"Preparing", "Fetching app names", 0.25, "12 of 48", "25%", "About a minute left"};
  // The strip holds days with and without per-category values, a zero day, and legend entries and
  // marks with and without colour. The reader under test meets each optional form.
  vm.dash->week_strip = WeekStrip{43200.0,
                                  {{0, "0h", std::nullopt}, {21600, "6h", std::nullopt}},
                                  Tick{11520, "3h 12m", "avg"},
                                  {{"Social", "#ff2d55"}, {"Other", std::nullopt}},
                                  {{"Mon", 7200, std::vector<double>{3600, 3600}, false, false},
                                   {"Tue", 3600, std::nullopt, true, false},
                                   {"Wed", 0, std::vector<double>{0, 0}, false, true}}};
  return vm;
}

util::json::Value parsed(const std::string& text) {
  auto value = util::json::parse(text);
  // EXPECT_TRUE does not stop the test, so a text that fails to parse still yields a null value
  // that the caller can go on with.
  EXPECT_TRUE(value.has_value());
  return value ? *value : util::json::Value();
}

}  // namespace

// Each call builds and writes the model again, so every test gets its own copy to edit.
std::string fullViewText() { return write_view_model(fullModel()); }

util::json::Value fullView() { return parsed(fullViewText()); }

std::string dashboardViewText() { return write_view_model(shared::test_support::month_view()); }

util::json::Value dashboardView() { return parsed(dashboardViewText()); }

util::json::Value& at(util::json::Value& document, std::initializer_list<PathStep> path) {
  // One static null value is returned for every bad path. It is reset on each failure, so anything
  // written through an earlier returned reference does not show in later ones.
  static util::json::Value nothing;
  util::json::Value* v = &document;
  for (const PathStep& step : path) {
    // A key step needs an object that holds the key, and an index step needs a list longer than
    // the index. Anything else fails the test.
    if (const auto* key = std::get_if<std::string_view>(&step)) {
      if (!v->is_object() || !v->as_object().contains(*key)) {
        ADD_FAILURE() << "no key " << *key;
        nothing = util::json::Value();
        return nothing;
      }
      // The reference points into the document itself, so set() and erase() change the caller's
      // document and not a copy.
      v = &v->as_object().find(*key)->second;
    } else {
      const std::size_t index = std::get<std::size_t>(step);
      if (!v->is_array() || v->as_array().size() <= index) {
        ADD_FAILURE() << "no element " << index;
        nothing = util::json::Value();
        return nothing;
      }
      v = &v->as_array()[index];
    }
  }
  return *v;
}

void set(util::json::Value& document, std::initializer_list<PathStep> path, std::string_view key,
         util::json::Value value) {
  util::json::Value& object = at(document, path);
  // ASSERT_TRUE returns from this function on failure. A bad path, which gives the null value,
  // therefore sets nothing.
  ASSERT_TRUE(object.is_object());
  object.as_object().insert_or_assign(std::string(key), std::move(value));
}

void erase(util::json::Value& document, std::initializer_list<PathStep> path, std::string_view key) {
  util::json::Value& object = at(document, path);
  ASSERT_TRUE(object.is_object());
  // Erasing a key that is not there fails the test, so a mutation test cannot pass without having
  // changed the document.
  ASSERT_EQ(object.as_object().erase(std::string(key)), 1u) << "no key " << key;
}

}  // namespace panel::testing
