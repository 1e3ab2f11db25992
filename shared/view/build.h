// The whole view model of one state of the app core: the header fields, the
// "Copy JSON" button, the banner with its optional button, and every screen
// the model calls for (dashboard, setup, categories, preparing). Several
// screens may be present at once; the shell chooses what to draw.
#pragma once

#include "shared/app/model.h"
#include "shared/view/view_model.h"

namespace shared::view {

// Builds the view model from `model` alone. Pure: reads nothing else, keeps
// nothing between calls, never fails. The dashboard is built before the
// categories screen, whose group icons take the dashboard's series colours.
ViewModel build(const app::Model& model);

}  // namespace shared::view
