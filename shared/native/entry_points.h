// The entry points of native.h over a given core, so tests can drive a fresh
// core each; native.h binds them to the one core of the process.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "shared/app/app.h"
#include "shared/app/core.h"

namespace shared::native {

using AppCore = app::Core<app::App>;

// The one core of the process, created on first use and never destroyed.
AppCore& process_core();

std::expected<std::string, std::string> update(AppCore& core, std::string_view event_json);
std::expected<std::string, std::string> resolve(AppCore& core, std::uint32_t id, std::string_view output_json,
                                                std::string* owner = nullptr);
std::expected<std::string, std::string> resolve_events(AppCore& core, std::uint32_t id, double now_ms,
                                                       std::string events_json);
std::expected<std::string, std::string> view(const AppCore& core);

// `text` when it is valid UTF-8; otherwise an error naming where the first
// ill-formed byte sequence starts.
std::expected<std::string, std::string> checked_utf8(std::string text);

}  // namespace shared::native
