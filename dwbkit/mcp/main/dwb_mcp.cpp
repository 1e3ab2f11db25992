// dwb-mcp: the query server an MCP host starts as a child process. It takes
// no arguments, opens the history in $DWB_DATA_DIR (or the app's folder
// below $HOME) and answers JSON-RPC messages, one per line, on standard input
// and output until the input ends. Nothing but replies goes to standard
// output.
#include <unistd.h>

#include <csignal>

#include "dwbkit/kit_state.h"
#include "dwbkit/mcp/core_access.h"
#include "dwbkit/mcp/environment.h"
#include "dwbkit/mcp/line_loop.h"

int main() {
  // A host that closed its end must not kill us mid-reply: the write fails
  // and the loop reads on until the input ends.
  std::signal(SIGPIPE, SIG_IGN);
  dwbkit::init(dwbkit::mcp::data_folder_from_environment(), "us");
  return dwbkit::mcp::serve(STDIN_FILENO, STDOUT_FILENO, dwbkit::mcp::process_core());
}
