// dwb-sips: the icon converter the resolver runs to turn a bundle's icon into
// a PNG. It takes the arguments of the familiar image tool for this one job:
//
//   dwb-sips -s format png -Z 128 <input.icns|input.png> --out <output.png>
//
// Exit status 0 when the output was written, 1 when it could not be, 2 for a
// wrong command line (each with a message on standard error).
#include <cstdio>
#include <cstdint>
#include <string>

#include "resolver/image/convert.h"
#include "util/atomic_file.h"
#include "util/command_line.h"

namespace {

const util::command_line::Program kProgram{
    .name = "dwb-sips",
    .forms = {"[-s format png] [-Z SIZE] INPUT --out OUTPUT"},
    .about = "Converts an icon (an .icns icon family or a PNG) to a PNG, as the resolver asks for an\n"
             "app's icon. Exit status 0 when the output was written, 1 when it could not be, 2 for a\n"
             "wrong command line.",
    .options = {{.name = "-s",
                 .value = "KEY VALUE",
                 .help = "a property of the output: only format png",
                 .alias = "--setProperty"},
                {.name = "-Z",
                 .value = "SIZE",
                 .help = "the largest side in pixels, 1 to 99999 (the icon's own size unless given)",
                 .alias = "--resampleHeightWidthMax"},
                {.name = "--out", .value = "OUTPUT", .help = "the PNG to write", .alias = "-o"}},
    .arguments = {"INPUT"},
    .required = 1,
};

int fail(const std::string& message) {
  std::fprintf(stderr, "dwb-sips: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = util::command_line::parse(kProgram, argc, argv);
  if (!args) return util::command_line::report(kProgram, args.error());
  if (const auto property = args->values("-s"); !property.empty()) {
    if (property[0] != "format") return util::command_line::refuse(kProgram, "unsupported property: " + property[0]);
    if (property[1] != "png") return util::command_line::refuse(kProgram, "unsupported format: " + property[1]);
  }
  const auto max_side = args->number("-Z", 1, 99999, 0);
  if (!max_side) return util::command_line::refuse(kProgram, max_side.error());
  const std::string out_path(args->value("--out").value_or(""));
  if (out_path.empty()) return util::command_line::refuse(kProgram, "--out OUTPUT is required");
  const std::string& input = args->arguments()[0];

  auto bytes = util::read_file(input);
  if (!bytes) return fail(bytes.error());
  const std::span icon(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
  auto png = resolver::image::icon_to_png(icon, static_cast<std::uint32_t>(*max_side));
  if (!png) return fail(input + ": " + png.error());
  auto written = util::write_file_atomically(out_path, *png);
  if (!written) return fail(written.error());
  return 0;
}
