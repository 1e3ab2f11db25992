// Loading history from the shell: the fetch of the requested period and the
// load of every recorded event of both devices.
#pragma once

#include "shared/app/command.h"
#include "shared/app/effect_output.h"
#include "shared/app/event.h"
#include "shared/app/model.h"
#include "shared/app/task.h"

namespace shared::app {

// How long a device's hour totals count as fresh.
inline constexpr double kHourTotalsFreshMs = 300'000;
// The progress polling interval while history is being prepared.
inline constexpr double kProgressPollMs = 500;

// The first and last (exclusive) local day whose uses a fetch of `query`
// loads: the period, the previous period and the whole week of the period's
// first day, plus one day before.
Query::Days fetch_window(const Query& query);

// Starts one fetch of `model.query`: raises the generation, marks a fetch
// outstanding and stamps `last_fetch_ms`. The command's task asks at once
// for the window's events, the status and the setup facts, then (when the
// device's hour totals are missing or older than 300,000 ms) for the hour
// totals, and ends with `Fetched`. On the Mac, while history is not yet
// prepared and no poll runs, it also starts the progress polling timer
// (after the task's first requests). Never fails: error answers travel in
// `Fetched`.
Command<Event> fetch(Model& model);

// Render alone, for the handlers whose event changes only the view.
Command<Event> render();
// Render, then fetch(model).
Command<Event> render_and_fetch(Model& model);

// Builds the event an all-time load ends with from the iPhone and the Mac
// answers.
using AllTimeEvent = Event (*)(DataResponse ios, DataResponse mac);

// Asks for every recorded event of the iPhone and of the Mac at once (the
// iPhone first) and ends with `make(ios answer, mac answer)`.
Task<Event> all_time_events(AllTimeEvent make);

}  // namespace shared::app
