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

int main(int argc, char** argv) {
  // It draws the icon and shows nothing: no display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  dwellbook::connect::ExtensionSources sources;
  sources.productWebPage = std::string(shared::setup::kProductWebPage);
  bool icon = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--server" && hasValue) sources.server = argv[++i];
    else if (arg == "--out" && hasValue) sources.tempRoot = argv[++i];
    else if (arg == "--version" && hasValue) sources.version = argv[++i];
    else if (arg == "--no-icon") icon = false;
    else {
      std::fprintf(stderr, "usage: dwb-mcpb --server PATH --out DIR [--no-icon] [--version TEXT]\n");
      return 2;
    }
  }
  if (sources.server.empty() || sources.tempRoot.empty()) {
    std::fprintf(stderr, "usage: dwb-mcpb --server PATH --out DIR [--no-icon] [--version TEXT]\n");
    return 2;
  }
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
