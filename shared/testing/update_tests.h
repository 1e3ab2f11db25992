// Test support for the tests that run the update function under the real
// core: the app with its view left out, the moment they start at and the
// shell's plain status answer.
#pragma once

#include <string_view>

#include "shared/app/app.h"
#include "shared/app/model.h"

namespace shared::test_support {

// The real update function; the view is not built.
struct TestApp : app::App {
  int view(const app::Model&) const { return 0; }
};

// 2024-03-06T09:00:00Z, a Wednesday.
inline constexpr double kNow = 1709715600000;

// The shell's answer to a status request.
inline constexpr std::string_view kStatus = R"({"now_ms":1,"result":{"kind":"status"}})";

}  // namespace shared::test_support
