// The key that names the period a dashboard shows, kept apart from the
// dashboard's builder so that readers of a view (the query server) can check
// it without the builder.
#pragma once

#include <string>

#include "shared/app/query.h"

namespace shared::view {

// "Ios/Week/2025-01-06": the device, the mode and the first day of the
// period; the same query always gives the same key.
std::string period_key(const app::Query& shown);

}  // namespace shared::view
