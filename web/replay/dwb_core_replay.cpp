// dwb-core-replay: drives the native app core with a transcript of calls and
// prints each reply, so the browser build's tests can compare the WebAssembly
// core with the native one byte for byte.
//
// Standard input, one call per line as a JSON array:
//   ["update", event text]   ["resolve", id, output text]   ["view"]
// Standard output, one line per call: the reply as the C functions give it,
// {"ok": ...} or {"err": message}. A line that is not a call is answered
// {"err":"bad call"}. The replies are single lines: the core writes compact
// JSON, whose strings escape every line break.
//
//   dwb-core-replay [--time-view N]
// With --time-view, after the transcript the view is built N more times and
// the mean time of one build is printed to standard error as "view: <µs> us"
// (the native figure the browser build's benchmark sets beside its own).
#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>

#include "shared/native/core_reply.h"
#include "shared/native/native.h"
#include "util/command_line.h"
#include "util/json.h"

namespace {

const util::command_line::Program kProgram{
    .name = "dwb-core-replay",
    .forms = {"[--time-view N] < CALLS"},
    .about = "Drives the native app core with calls on standard input, one JSON array a line\n"
             "([\"update\", event text], [\"resolve\", id, output text], [\"view\"]), and prints each\n"
             "reply on a line of its own.",
    .options = {{.name = "--time-view",
                 .value = "N",
                 .help = "then build the view N more times (1 to 1000000) and print the mean time of one build "
                         "on standard error"}},
};

std::string reply_to(const std::string& line) {
  auto call = util::json::parse(line);
  if (!call || !call->is_array() || call->as_array().empty() || !call->as_array()[0].is_string()) {
    return R"({"err":"bad call"})";
  }
  const util::json::Array& a = call->as_array();
  const std::string& name = a[0].as_string();
  if (name == "update" && a.size() == 2 && a[1].is_string()) {
    return shared::native::to_c_reply(shared::native::update(a[1].as_string()));
  }
  if (name == "resolve" && a.size() == 3 && a[2].is_string()) {
    const auto id = a[1].as_uint64();
    if (id && *id <= UINT32_MAX) {
      return shared::native::to_c_reply(shared::native::resolve(static_cast<std::uint32_t>(*id), a[2].as_string()));
    }
  }
  if (name == "view" && a.size() == 1) return shared::native::to_c_reply(shared::native::view());
  return R"({"err":"bad call"})";
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = util::command_line::parse(kProgram, argc, argv);
  if (!args) return util::command_line::report(kProgram, args.error());
  const auto time_view = args->number("--time-view", 1, 1'000'000, 0);
  if (!time_view) return util::command_line::refuse(kProgram, time_view.error());
  const long repeats = static_cast<long>(*time_view);
  std::string line;
  while (std::getline(std::cin, line)) std::cout << reply_to(line) << '\n';
  if (repeats > 0) {
    std::size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < repeats; ++i) bytes += shared::native::to_c_reply(shared::native::view()).size();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    std::cerr << "view: " << took.count() / static_cast<double>(repeats) << " us (" << bytes / repeats << " bytes)\n";
  }
  return 0;
}
