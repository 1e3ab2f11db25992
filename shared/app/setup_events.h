// The second half of the update function: the setup check, the categories
// screen with its settings maps, the Copy JSON action and the progress
// polling of the first run. Each handler changes the model and returns what
// the shell must do, in order.
#pragma once

#include <string>
#include <string_view>

#include "shared/app/command.h"
#include "shared/app/event.h"
#include "shared/app/model.h"

namespace shared::app {

// Data "setup" (answer -> SetupLoaded).
Command<Event> request_setup();
// Why a copy failed when its loaded events were dropped (Release) before the
// text could be built.
inline constexpr std::string_view kCopyReleased = "the loaded data was released before the copy was ready";

// Builds the copy text from `copy_events` (taken out of the model) and asks
// for it on the clipboard (answer -> CopyDone). When no events are held: a
// copy still running fails with kCopyReleased; otherwise nothing.
Command<Event> copy_to_clipboard(Model& model);
// Marks the copy failed with `message`: a null clipboard text, Render and the
// reset timer.
Command<Event> copy_failed(Model& model, std::string message);
// Timer 2,500 ms (answer -> CopyReset).
Command<Event> copy_reset_timer();
// Timer 500 ms (answer -> ProgressTick).
Command<Event> progress_timer();

Command<Event> on_setup_action(Model& model, const SetupAction& event);
Command<Event> on_setup_loaded(Model& model, SetupLoaded& event);
Command<Event> on_recheck(Model& model);

Command<Event> on_open_categories(Model& model);
Command<Event> on_close_categories(Model& model);
Command<Event> on_set_categories_device(Model& model, const SetCategoriesDevice& event);
Command<Event> on_set_category(Model& model, const SetCategory& event);
Command<Event> on_set_group(Model& model, const SetGroup& event);
Command<Event> on_overrides_loaded(Model& model, OverridesLoaded& event);
Command<Event> on_categories_data(Model& model, CategoriesData& event);
Command<Event> on_categories_meta(Model& model, CategoriesMeta& event);

Command<Event> on_copy_json(Model& model);
Command<Event> on_copy_data(Model& model, CopyData& event);
Command<Event> on_copy_meta(Model& model, CopyMeta& event);
Command<Event> on_copy_done(Model& model, CopyDone& event);
Command<Event> on_copy_reset(Model& model);

Command<Event> on_progress_tick(Model& model, const ProgressTick& event);
Command<Event> on_progress_loaded(Model& model, const ProgressLoaded& event);

}  // namespace shared::app
