// Prints what an assistant would read out of dwb-mcp's replies: for each
// reply line on standard input, the text of a tool result (followed by a
// blank line), or the message of an error. The run command pipes the
// server's output through it.
#include <cstdio>
#include <iostream>
#include <string>

#include "util/command_line.h"
#include "util/json.h"

namespace {

const util::command_line::Program kProgram{
    .name = "dwb-mcp-texts",
    .forms = {"< REPLIES"},
    .about = "Prints what an assistant would read out of dwb-mcp's replies on standard input: the text of\n"
             "each tool result, or the message of an error.",
};

}  // namespace

int main(int argc, char** argv) {
  const auto args = util::command_line::parse(kProgram, argc, argv);
  if (!args) return util::command_line::report(kProgram, args.error());
  std::string line;
  int status = 0;
  while (std::getline(std::cin, line)) {
    auto reply = util::json::parse(line);
    if (!reply) {
      std::fprintf(stderr, "dwb-mcp-texts: %s\n", reply.error().message().c_str());
      status = 1;
      continue;
    }
    if (const util::json::Value* error = reply->find("error")) {
      const util::json::Value* message = error->find("message");
      std::printf("error: %s\n\n", message && message->is_string() ? message->as_string().c_str() : "?");
      continue;
    }
    const util::json::Value* result = reply->find("result");
    const util::json::Value* content = result ? result->find("content") : nullptr;
    if (!content || !content->is_array()) continue;  // not a tool result (initialize, ping)
    for (const util::json::Value& part : content->as_array()) {
      const util::json::Value* text = part.find("text");
      if (text && text->is_string()) std::printf("%s\n\n", text->as_string().c_str());
    }
  }
  return status;
}
