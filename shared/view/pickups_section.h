// The dashboard's pickups section: how often the iPhone was picked up in the
// shown period, in which hours and on which days, and which app was opened
// first. When the user selected first apps, every count, time and chart
// counts only the pickups those apps opened; the first-app list always shows
// all first apps. Pure; never fails.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shared/app/query.h"
#include "shared/i18n/locale.h"
#include "shared/stats/pickups.h"
#include "shared/view/chart.h"
#include "shared/view/ctx.h"
#include "shared/view/dashboard_types.h"
#include "shared/view/working_values.h"

namespace shared::view {

// "1 pickup" for exactly one, else "{} pickups" in English; "{} alma" in
// Turkish; the number grouped by three.
std::string pickups_text(const i18n::Locale& language, std::uint64_t count);

// The smallest of 10, 20, 50 and 100 that holds `largest`; above 100 the
// next multiple of 60.
double count_scale(std::uint32_t largest);

// The section of `shown`'s period over the iPhone's uses (the model's uses
// without Mac keys). `v` are the dashboard's working values of that period
// and `groups` the bars of its usage chart (the strip of a month or of all
// data follows them).
Pickups pickups_section(const ViewCtx& ctx, const app::Query& shown, const WorkingValues& v,
                        std::span<const BarGroup> groups);
// The same from the iPhone's uses (without_mac_keys of the model's) and
// their pickups in the period's window, made by the caller.
Pickups pickups_section(const ViewCtx& ctx, const app::Query& shown, const WorkingValues& v,
                        std::span<const BarGroup> groups, std::span<const stats::Use> iphone_uses,
                        const stats::Pickups& p);

}  // namespace shared::view
