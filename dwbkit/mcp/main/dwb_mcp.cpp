// dwb-mcp: the query server an MCP host starts as a child process. It takes
// no arguments, opens the history in $DWB_DATA_DIR (or the app's folder
// below $HOME) and answers JSON-RPC messages, one per line, on standard input
// and output until the input ends. Nothing but replies goes to standard
// output.
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "dwbkit/data_dir.h"
#include "dwbkit/kit_state.h"
#include "dwbkit/mcp/core_access.h"
#include "dwbkit/mcp/line_loop.h"

int main() {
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
