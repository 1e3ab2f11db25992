// Data derived from the loaded uses and names, and the checks of a fetch's
// answers.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/app/effect_output.h"
#include "shared/app/model.h"

namespace shared::app {

// Rebuilds what follows from `uses` and `meta`: when the shown device is
// all, `ios_uses` gets the iPhone uses and every Mac use of an app that has
// an iPhone counterpart of the same display name (letter case aside) takes
// the iPhone key; otherwise `ios_uses` is emptied and `uses` stays.
void rebuild(Model& model);

// The keys of `uses` in first-seen order, without the repeats that share
// one key object (every use of an app in one list does): a long list names
// a few hundred apps, and what is looked up per key is then looked up that
// many times rather than once per use.
std::vector<std::string_view> distinct_keys(std::span<const stats::Use> uses);

// The keys `meta` does not hold, each once, in first-seen order.
std::vector<std::string> missing_ids(const Model& model, std::span<const std::string_view> keys);

// The message of the first answer whose result is an error; none when none is.
std::optional<std::string> first_error(std::initializer_list<const DataResponse*> answers);

}  // namespace shared::app
