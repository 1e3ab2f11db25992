#include "Dwellbook/app/web_server.h"

#include <system_error>

#include "Dwellbook/server/mac_server.h"

namespace dwellbook::app {

LocalWebServer::LocalWebServer(std::filesystem::path root, server::Hooks hooks)
    : server_(std::make_unique<server::MacServer>(server::Settings{.root = std::move(root)}, std::move(hooks))) {}

LocalWebServer::~LocalWebServer() = default;

void LocalWebServer::start() { server_->start(); }

void LocalWebServer::stop() { server_->stop(); }

std::filesystem::path browserBuildFolder(const std::filesystem::path& programFolder) {
  std::error_code ec;
  const std::filesystem::path installed = programFolder.parent_path() / "share" / "dwellbook" / "dist";
  if (std::filesystem::is_directory(installed, ec)) return installed;
  return programFolder / "dist";
}

}  // namespace dwellbook::app
