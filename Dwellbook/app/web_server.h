// The local web server as the application runs it: made on first start, with
// the hooks that tie it to the kit, the host services and cloud sync; started
// and stopped as "Browser Access" is switched.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "Dwellbook/server/router.h"

namespace server {
class MacServer;
}

namespace dwellbook::app {

class WebServer {
 public:
  virtual ~WebServer() = default;
  // Both only schedule work on the server's own thread and return at once.
  virtual void start() = 0;
  virtual void stop() = 0;
};

// The server of server/mac_server.h on 127.0.0.1:5617 serving `root`.
class LocalWebServer final : public WebServer {
 public:
  LocalWebServer(std::filesystem::path root, server::Hooks hooks);
  ~LocalWebServer() override;
  void start() override;
  void stop() override;

 private:
  std::unique_ptr<server::MacServer> server_;
};

// The browser build for a program in `programFolder`: "dist" beside it (a
// build tree), else "<prefix>/share/dwellbook/dist" for an installed program
// in "<prefix>/bin"; "dist" beside it when neither exists
// (server::default_root).
std::filesystem::path browserBuildFolder(const std::filesystem::path& programFolder);

}  // namespace dwellbook::app
