// dwb-serve: the local web server on its own, without the application around
// it, for the browser test and for trying a browser build by hand.
//
//   dwb-serve [--dist DIR] --data DIR [--port N]
//
// Serves DIR (by default the browser build: `dist` beside the program in a
// build tree, share/dwellbook/dist when installed) on 127.0.0.1 (port 0, the
// default here, takes a free one) over the kit of the data folder. It
// collects the usage streams below $HOME once at start, as the application's
// launch does, and again before each "/api/status". Prints "listening on
// <port>" once it listens and one line per state-changing request
// ("restart-sync", "overrides-saved"); runs until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "Dwellbook/server/mac_server.h"
#include "Dwellbook/server/static_files.h"
#include "dwbkit/collect.h"
#include "dwbkit/kit_state.h"
#include "dwbkit/request.h"
#include "util/command_line.h"

namespace {

const util::command_line::Program kProgram{
    .name = "dwb-serve",
    .forms = {"[--dist DIR] --data DIR [--port N]"},
    .about = "The local web server on its own, over the kit of the data folder, on 127.0.0.1. It collects\n"
             "the usage streams below $HOME at start and before each \"/api/status\", prints \"listening on\n"
             "<port>\" once it listens, and runs until SIGINT or SIGTERM.",
    .options = {{.name = "--dist",
                 .value = "DIR",
                 .help = "the browser build to serve (dist beside the program, or share/dwellbook/dist installed)"},
                {.name = "--data", .value = "DIR", .help = "the data folder"},
                {.name = "--port", .value = "N", .help = "the port, 0 to 65535 (0, a free one, unless given)"}},
};

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = util::command_line::parse(kProgram, argc, argv);
  if (!args) return util::command_line::report(kProgram, args.error());
  const std::filesystem::path data(args->value("--data").value_or(""));
  if (data.empty()) return util::command_line::refuse(kProgram, "--data DIR is required");
  const auto port = args->number("--port", 0, 65535, 0);
  if (!port) return util::command_line::refuse(kProgram, port.error());
  std::filesystem::path dist(args->value("--dist").value_or(""));
  if (dist.empty()) dist = server::default_root(std::filesystem::read_symlink("/proc/self/exe").parent_path());

  // Signals are taken by sigwait below, not by whichever thread they hit.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  dwbkit::init(data, "us");
  (void)dwbkit::collect();
  server::Hooks hooks;
  hooks.request = [](std::string_view target) { return dwbkit::request(target); };
  hooks.collect_now = [] { (void)dwbkit::collect(); };
  hooks.restart_sync = [] { say("restart-sync"); };
  hooks.overrides_saved = [] { say("overrides-saved"); };
  server::MacServer server(server::Settings{.root = dist, .port = static_cast<std::uint16_t>(*port)}, std::move(hooks));
  server.start();
  const server::MacServer::Status status = server.status();
  if (status.state != server::MacServer::State::kListening) return 1;
  say(("listening on " + std::to_string(status.port)).c_str());

  int received = 0;
  sigwait(&stop_signals, &received);
  return 0;
}
