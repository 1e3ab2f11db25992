// The Mac's setup screen: Full Disk Access, Screen Time on this Mac, the
// iPhone's shared Screen Time and the login item, built from the Mac's setup
// facts; the readiness rules that let the user leave it; the step status
// labels and the relative-age text the setup screens share. All pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/i18n/locale.h"
#include "shared/setup/mac_facts.h"
#include "shared/setup/view_types.h"

namespace shared::setup {

// How long a Mac record counts as fresh, and how long an iPhone's.
inline constexpr std::int64_t kMacFreshMs = 86'400'000;     // one day
inline constexpr std::int64_t kPhoneFreshMs = 259'200'000;  // three days

// The age of `t_ms` at `now_ms`: now truncated to whole milliseconds
// (saturating, NaN giving 0) minus `t_ms`, saturating at the int64 limits.
// Negative for a time in the future.
std::int64_t age_ms(std::int64_t t_ms, double now_ms);

// True when the Mac's stream is readable and has a record at most a day old,
// and the user skipped the iPhone or some phone has any data at all.
bool ready(const Facts& facts, bool skip_iphone, double now_ms);

// True when the streams are readable and some phone has data at most three
// days old.
bool phone_ok(const Facts& facts, double now_ms);

// "Done", "To do", "Waiting", "Needs the step above", "Skipped" (or the
// Turkish). The optional status, which labels itself, gives the empty text.
std::string_view status_label(Status status, i18n::Locale language);

// A step with its number, title, symbol, tint and status, the status
// labelled in `language`; the caller adds its lines and buttons.
StepVm new_step(std::uint64_t n, std::string_view title, std::string_view icon, std::string_view tint, Status status,
                i18n::Locale language);

// "Check again" (or the Turkish): asks for the setup facts anew.
ButtonVm check_again_button(i18n::Locale language);

// How long ago `t_ms` was: "just now", "5m ago", "3h ago", "2d ago" (or the
// Turkish). A time in the future is "just now".
std::string ago(i18n::Locale language, std::int64_t t_ms, double now_ms);

// The Mac's setup screen in the given language.
SetupVm view(const Facts& facts, bool skip_iphone, i18n::Locale language, double now_ms);

}  // namespace shared::setup
