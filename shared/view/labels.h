// The small text and icon functions every screen of the view builder uses:
// picking the view's language, naming classes, categories and apps, and the
// icons drawn beside apps and categories. All pure; none fails.
#pragma once

#include <string>
#include <string_view>

#include "catalog/category.h"
#include "shared/view/ctx.h"
#include "shared/view/icon.h"

namespace shared::view {

// The em space that sets a figure apart from the text before it in titles,
// tips and notes ("Total 21h" after a comparison).
inline constexpr std::string_view kEmSpace = "\u2003";

// A copy of `english` when the view's language is English, else of `turkish`.
std::string tr(const ViewCtx& ctx, std::string_view turkish, std::string_view english);

// The number in its shortest decimal form without exponent (100 -> "100",
// 42.5 -> "42.5"). Non-finite numbers read "nan" / "inf".
std::string number_text(double number);

// "{}%" in English, "%{}" in Turkish, the number in its shortest decimal form
// without exponent (100 -> "100", 42.5 -> "42.5"); callers round first where
// they want a whole number. Non-finite numbers read "nan" / "inf".
std::string pct_text(const ViewCtx& ctx, double number);

// "Productive" / "Verimli", "Neutral" / "Nötr", "Distracting" / "Dikkat dağıtan".
std::string class_label(const ViewCtx& ctx, catalog::Focus focus);

// The category's name in the view's language.
std::string category_label(const ViewCtx& ctx, catalog::Category category);

// The category's productivity class: the model's `groups` map, else the
// category's default class.
catalog::Focus class_of(const ViewCtx& ctx, catalog::Category category);

// The app's display name: the built-in name of an Apple app or screen, else
// the `name` of the model's metadata for the key (even when empty), else the
// key itself.
std::string app_name(const ViewCtx& ctx, std::string_view app_key);

// The app's icon: image = the key when its metadata has an icon, else none;
// letter = the upper-case form of the first character of the display name
// after a leading "mac:" is removed (empty for an empty name; may be more
// than one character, "ß" -> "SS"); no badge, colour or symbol.
Icon app_icon(const ViewCtx& ctx, std::string_view app_key);

// The category's icon: image "category:<name>", letter = the first character
// of its label, badge, the series colour (or none) and the category as symbol.
Icon category_icon(const ViewCtx& ctx, catalog::Category category);

}  // namespace shared::view
