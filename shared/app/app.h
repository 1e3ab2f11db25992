// The app core's logic: the update function, the only place where the model
// changes, and the view of the model. The framework (core.h) calls update
// with one event at a time under the model's write lock; it returns what the
// shell must do, in order. view runs under the read lock.
#pragma once

#include "shared/app/command.h"
#include "shared/app/event.h"
#include "shared/app/model.h"
#include "shared/view/view_model.h"

namespace shared::app {

struct App {
  using Event = shared::app::Event;
  using Model = shared::app::Model;

  // Applies `event` to `model`; returns the Render notifications, requests
  // and tasks it gives rise to. Never fails: unusable input (an unreadable
  // day, a refused step, a stale result) gives the empty command.
  Command<Event> update(Event event, Model& model) const;

  // The view model of `model` (shared::view::build): pure, never fails.
  view::ViewModel view(const Model& model) const;
};

}  // namespace shared::app
