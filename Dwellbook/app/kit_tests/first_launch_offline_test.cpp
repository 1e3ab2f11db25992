// The first launch on a network that never answers: every lookup goes
// through a proxy on loopback that accepts and stays silent, as a captive or
// broken proxy does. The application over the real kit of this process (the
// resolver with its real 20 s time limit) reaches the dashboard after one
// resolve run, the proxy sees one request, and the names asked again later
// come from memory. Runs in a process of its own (the kit is set up once per
// process).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QQuickItem>
#include <QQuickWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Dwellbook/app/application.h"
#include "Dwellbook/app/kit_tests/kit_machine.h"
#include "Dwellbook/app/desktop_services.h"
#include "Dwellbook/app/kit_calls.h"
#include "Dwellbook/app/panel_window.h"
#include "Dwellbook/app/sync_restart.h"
#include "Dwellbook/app/testing/fakes.h"
#include "Dwellbook/app/updates.h"
#include "Dwellbook/cloud/folder_database.h"
#include "Dwellbook/cloud/sync_kit.h"
#include "Dwellbook/platform/testing/memory_settings_store.h"
#include "Dwellbook/platform/testing/recording_log.h"
#include "Panel/core/panel_core.h"
#include "Panel/kit/kit_bridge.h"
#include "Panel/testing/qt_support.h"
#include "collector/testing/demo_home.h"
#include "dwbkit/request.h"
#include "util/json.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An HTTP proxy on 127.0.0.1 that accepts every connection, reads what is
// asked and never answers; connections stay open until it goes.
class SilentProxy {
 public:
  SilentProxy() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listen_, 64) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "the proxy cannot listen";
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~SilentProxy() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : open_) ::close(fd);
    ::close(listen_);
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The first line of every request, in order of arrival.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    std::vector<pollfd> fds{{listen_, POLLIN, 0}};
    std::vector<std::string> heads{""};
    while (!stopping_) {
      if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
      for (std::size_t i = fds.size(); i-- > 0;) {
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        if (i == 0) {
          const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
          if (fd < 0) continue;
          open_.push_back(fd);
          fds.push_back({fd, POLLIN, 0});
          heads.emplace_back();
          continue;
        }
        char buffer[4096];
        const ssize_t n = ::recv(fds[i].fd, buffer, sizeof(buffer), 0);
        if (n > 0) heads[i].append(buffer, static_cast<std::size_t>(n));
        const std::size_t end = heads[i].find("\r\n\r\n");
        if (n <= 0 || end != std::string::npos) {
          if (end != std::string::npos) {
            std::lock_guard lock(mutex_);
            requests_.push_back(heads[i].substr(0, heads[i].find("\r\n")));
          }
          fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));  // kept open, no longer read
          heads.erase(heads.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
    }
  }

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::vector<int> open_;  // the serving thread's until it ends
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// The resolver's progress as "/api/progress" answers it: (done, total).
std::pair<std::uint64_t, std::uint64_t> resolverProgress() {
  const auto doc = util::json::parse(dwbkit::request("/api/progress").body);
  const util::json::Value* done = doc ? doc->find("done") : nullptr;
  const util::json::Value* total = doc ? doc->find("total") : nullptr;
  if (!done || !total || !done->is_integer() || !total->is_integer()) return {0, 0};
  return {done->as_uint64().value_or(0), total->as_uint64().value_or(0)};
}

TEST(FirstLaunchOverASilentNetwork, ShowsTheDashboardAfterOneRunAndAsksOnce) {
  util::testing::TempDir tmp;
  collector::testing::write_demo_home(tmp.path() / "home",
                                      {.weeks = 1, .phones = 1, .end_unix_s = static_cast<std::int64_t>(std::time(nullptr)),
                                       .in_use_at_end = true});
  setenv("HOME", (tmp.path() / "home").c_str(), 1);
  SilentProxy proxy;
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) setenv(name, proxy.url().c_str(), 1);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");

  platform::SystemClock clock;
  testing::KitMachine machine(clock, tmp.path() / "data", std::make_shared<panel::KitBridge>(), "machine-a");
  Application& app = *machine.app;
  panel::PanelCore& core = app.panelCore();
  const auto launched = std::chrono::steady_clock::now();
  app.launch();

  // Watched as a person watches the preparing sheet: its runs (a total that
  // rises from 0) and the sheet itself, until the dashboard stands alone.
  int runs = 0;
  bool running = false;
  bool sheetSeen = false;
  auto dashboardAlone = [&] {
    const auto [done, total] = resolverProgress();
    if (total > 0 && !running) ++runs;
    running = total > 0;
    const auto vm = core.vm();
    if (!vm) return false;
    if (vm->preparing) sheetSeen = true;
    return sheetSeen && vm->dash && !vm->preparing && !vm->refreshing.value_or(false);
  };
  ASSERT_TRUE(panel::testing::spinUntil(dashboardAlone, 120s))
      << runs << " runs; the proxy saw " << proxy.requests().size() << " requests";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - launched);
  std::printf("dashboard %lld ms after launch, %d resolve run(s), %zu proxied request(s)\n",
              static_cast<long long>(took.count()), runs, proxy.requests().size());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(resolverProgress(), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
  // One request: the first batch lookup, which found no network, ended the
  // asking for the run (it used to be a batch and then the single lookups,
  // run after run).
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0], "CONNECT itunes.apple.com:443 HTTP/1.1");

  // The names asked again, as a second window or the export would: at once
  // (well inside the network's 20 s time limit, with room for a loaded
  // machine), the id standing in for the name, nothing more asked of the
  // network.
  const auto asked = std::chrono::steady_clock::now();
  const auto names = util::json::parse(dwbkit::request("/api/meta?ids=com.burbn.instagram%0Acom.apple.camera").body);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 15s);
  ASSERT_TRUE(names && names->find("com.burbn.instagram"));
  EXPECT_EQ(names->find("com.burbn.instagram")->find("name")->as_string(), "com.burbn.instagram");
  EXPECT_EQ(names->find("com.apple.camera")->find("name")->as_string(), "Camera");
  EXPECT_EQ(proxy.requests().size(), 1u);

  // The window shows the dashboard, its sheet gone.
  auto* view = qobject_cast<QQuickWidget*>(app.window().window()->centralWidget());
  ASSERT_NE(view, nullptr);
  auto* sheet = view->rootObject()->findChild<QQuickItem*>("preparingLoader");
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(panel::testing::spinUntil([&] { return !sheet->property("active").toBool(); }, 60s));
  machine.app.reset();
}

}  // namespace
}  // namespace dwellbook::app
