// Test support: view-model documents as the core's own writer writes them,
// and small edits of a parsed document for the reader's mutation tests.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "util/json.h"

namespace panel::testing {

// A month's iPhone dashboard with every optional part the writer can fill
// (pickups, week strip, banner and its button, the categories screen with
// groups, the setup screen, the preparing card), written by the core's view
// writer: the text and its parse.
std::string fullViewText();
util::json::Value fullView();
// The same month without setup, categories and preparing: the dashboard a
// live panel shows.
util::json::Value dashboardView();
std::string dashboardViewText();

// A step of a path into a document: an object key or a list index.
using PathStep = std::variant<std::string_view, std::size_t>;

// The value at `path`; the test fails (and a null value is returned) when the
// path does not lead anywhere.
util::json::Value& at(util::json::Value& document, std::initializer_list<PathStep> path);
// Sets the key `key` of the object at `path`.
void set(util::json::Value& document, std::initializer_list<PathStep> path, std::string_view key,
         util::json::Value value);
// Removes the key `key` of the object at `path`.
void erase(util::json::Value& document, std::initializer_list<PathStep> path, std::string_view key);

}  // namespace panel::testing
