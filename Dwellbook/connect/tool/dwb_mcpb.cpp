// dwb-mcpb: builds the extension archive the way "Connect to Claude…" does,
// without the application, and prints its path. For the bundle tool's test
// (npm/), and to look inside the archive by hand.
//
//   dwb-mcpb --server PATH --out DIR [--no-icon] [--version TEXT]
//
// The icon is a plain square: the application's own icon lives in the
// application.
#include <QColor>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Dwellbook/connect/extension_archive.h"
#include "Dwellbook/connect/icon_png.h"
#include "shared/setup/iphone_screen.h"
#include "util/command_line.h"

namespace {

const util::command_line::Program kProgram{
    .name = "dwb-mcpb",
    .forms = {"--server PATH --out DIR [--no-icon] [--version TEXT]"},
    .about = "Builds the extension archive the way \"Connect to Claude…\" does, without the application,\n"
             "and prints its path.",
    .options = {{.name = "--server", .value = "PATH", .help = "the dwb-mcp program to pack"},
                {.name = "--out", .value = "DIR", .help = "the folder to build the archive in (made if missing)"},
                {.name = "--no-icon", .help = "pack no icon"},
                {.name = "--version", .value = "TEXT", .help = "the extension's version"}},
};

}  // namespace

int main(int argc, char** argv) {
  // It draws the icon and shows nothing: no display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The application object has taken Qt's own options (-platform, -style, …).
  const auto args = util::command_line::parse(kProgram, argc, argv);
  if (!args) return util::command_line::report(kProgram, args.error());
  dwellbook::connect::ExtensionSources sources;
  sources.productWebPage = std::string(shared::setup::kProductWebPage);
  sources.server = args->value("--server").value_or("");
  sources.tempRoot = args->value("--out").value_or("");
  if (const auto version = args->value("--version")) sources.version = *version;
  const bool icon = !args->has("--no-icon");
  if (sources.server.empty() || sources.tempRoot.empty())
    return util::command_line::refuse(kProgram, "--server PATH and --out DIR are required");
  std::error_code ec;
  std::filesystem::create_directories(sources.tempRoot, ec);
  if (icon) {
    sources.iconPng = [] {
      QPixmap square(64, 64);
      square.fill(QColor(0x00, 0x7A, 0xFF));
      return dwellbook::connect::iconPng(QIcon(square));
    };
  }
  auto archive = dwellbook::connect::makeExtension(sources);
  if (!archive) {
    std::fprintf(stderr, "dwb-mcpb: %s\n", archive.error().description.c_str());
    return 1;
  }
  std::printf("%s\n", archive->c_str());
  return 0;
}
