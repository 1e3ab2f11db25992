// dwb-mcp: the query server an MCP host starts as a child process. It takes
// no arguments, opens the history in $DWB_DATA_DIR (or the app's folder
// below $HOME) and answers JSON-RPC messages, one per line, on standard input
// and output until the input ends. Nothing but replies goes to standard
// output. What a host may add to the command line is ignored (and said so
// on standard error); --help alone prints the usage and ends.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "dwbkit/data_dir.h"
#include "dwbkit/kit_state.h"
#include "dwbkit/mcp/core_access.h"
#include "dwbkit/mcp/line_loop.h"
#include "util/command_line.h"

namespace {

const util::command_line::Program kProgram{
    .name = "dwb-mcp",
    .about = "The query server an MCP host starts: it answers JSON-RPC messages, one per line, on standard\n"
             "input and output until the input ends, over the history in $DWB_DATA_DIR (else the\n"
             "application's data folder below $HOME). It takes no arguments: any other it is given is\n"
             "ignored, with a line on standard error.",
    .unknown_options = util::command_line::Unknown::kIgnore,
    .extra_arguments = util::command_line::Unknown::kIgnore,
};

}  // namespace

int main(int argc, char** argv) {
  const auto args = util::command_line::parse(kProgram, argc, argv);
  if (!args) return util::command_line::report(kProgram, args.error());
  for (const std::string& ignored : args->ignored()) std::fprintf(stderr, "dwb-mcp: ignoring '%s'\n", ignored.c_str());
  // A host that closed its end must not kill us mid-reply: the write fails
  // and the loop reads on until the input ends.
  std::signal(SIGPIPE, SIG_IGN);
  const auto folder = dwbkit::default_data_dir();
  if (!folder) {
    std::fprintf(stderr, "dwb-mcp: %s\n", folder.error().c_str());
    return 1;
  }
  dwbkit::init(*folder, "us");
  return dwbkit::mcp::serve(STDIN_FILENO, STDOUT_FILENO, dwbkit::mcp::process_core());
}
