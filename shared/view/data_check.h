// The data check of the dashboard: where the figures come from and what
// they leave out. Pure; never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "shared/app/query.h"
#include "shared/stats/aggregate.h"
#include "shared/stats/use.h"
#include "shared/view/ctx.h"
#include "shared/view/dashboard_types.h"

namespace shared::view {

// The model's uses that overlap a window: how many, and the first of them.
struct WindowRecords {
  std::int64_t count = 0;
  const stats::Use* first = nullptr;  // into the uses counted; null when none
};
WindowRecords window_records(std::span<const stats::Use> uses, double start_ms, double end_ms);

// The period's values the data check reads: its window and cur's system
// time, and the number of its bars with usage.
struct CheckPeriod {
  double start_ms = 0;
  double end_ms = 0;
  const stats::Aggregate* cur = nullptr;  // none reads as no system time
  std::int64_t days_with_data = 0;
  // window_records of the model's uses over the window, when the caller
  // counted them already; none: counted here.
  std::optional<WindowRecords> records = std::nullopt;
};

// The lines, in order: source (Mac) or newest iPhone record; records in the
// range; day count (not in the day view); first record (when a use overlaps
// the window); system screens set aside with the five largest; time of the
// locked or sleeping Mac (when above 0); websites (English only).
std::vector<CheckLine> data_check(const ViewCtx& ctx, const app::Query& shown, const CheckPeriod& period);

}  // namespace shared::view
