/*
 * Wraps server::MacServer as the application's WebServer, forwarding start and stop, and finds the
 * browser build's folder.
 */
#include "Dwellbook/app/web_server.h"

#include "Dwellbook/server/mac_server.h"
#include "Dwellbook/server/static_files.h"

namespace dwellbook::app {

LocalWebServer::LocalWebServer(std::filesystem::path root, server::Hooks hooks)
    : server_(std::make_unique<server::MacServer>(server::Settings{.root = std::move(root)}, std::move(hooks))) {}

// Defined here, where MacServer is complete, as unique_ptr's deleter requires.
LocalWebServer::~LocalWebServer() = default;

void LocalWebServer::start() { server_->start(); }

void LocalWebServer::stop() { server_->stop(); }

std::filesystem::path browserBuildFolder(const std::filesystem::path& programFolder) {
  return server::default_root(programFolder);
}

}  // namespace dwellbook::app
