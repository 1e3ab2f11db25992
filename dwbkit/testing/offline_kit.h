// A kit of a test's own whose resolver asks a fake app store on the loopback
// and finds no icon tools, so no request leaves the machine. Its only app
// folder is `apps`, which a test may fill with bundles before the first
// resolve (absent: no Mac app is known).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "collector/testing/sqlite_probe.h"
#include "dwbkit/kit_state.h"
#include "dwbkit/request.h"
#include "resolver/resolver.h"
#include "resolver/testing/fake_store.h"
#include "util/testing/temp_dir.h"

namespace dwbkit::testing {

struct OfflineKit {
  util::testing::TempDir tmp;
  resolver::testing::FakeStore store;
  std::filesystem::path data;
  std::filesystem::path apps = tmp.path() / "Applications";
  std::unique_ptr<KitState> kit;

  OfflineKit() : OfflineKit(std::filesystem::path()) {}
  // A kit whose data folder is `folder` (its own temp folder's "data" when
  // empty), made when missing.
  explicit OfflineKit(std::filesystem::path folder) : data(folder.empty() ? tmp.path() / "data" : std::move(folder)) {
    std::filesystem::create_directories(data);
    resolver::Settings s;
    s.store_base_url = store.base_url();
    s.app_folders = std::vector<std::filesystem::path>{apps};
    s.executable = tmp.path() / "bin" / "dwell";
    s.icon_tools.sips = (tmp.path() / "bin" / "no-sips").string();
    s.icon_tools.qlmanage = (tmp.path() / "bin" / "no-qlmanage").string();
    s.icon_tools.temp_dir = tmp.path() / "tmp";
    s.artwork_schemes = resolver::Schemes::kHttpOrHttps;
    s.request_timeout = std::chrono::milliseconds(3000);
    auto opened = resolver::Resolver::open(data, "us", std::move(s));
    if (!opened) fatal("resolver: " + opened.error());
    kit = std::make_unique<KitState>(data, std::move(*opened));
  }

  Reply ask(std::string_view text) { return request(text, KitRef(*kit)); }
  resolver::Resolver& resolver() { return kit->resolver(); }

  // Runs SQL on the history database through a second connection, after the
  // kit has created it.
  void sql(const std::string& statements) {
    { auto opened = kit->store(); }
    collector::store::testing::SqliteProbe(data / "history.sqlite").exec(statements);
  }
};

}  // namespace dwbkit::testing
