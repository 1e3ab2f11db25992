// Fakes of the machine's services for the application's tests. Each records
// what it was asked in one shared, ordered event list (safe from any
// thread), so a test can check the order of a whole launch.
#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Dwellbook/app/kit_calls.h"
#include "Dwellbook/app/system_services.h"
#include "Dwellbook/app/web_server.h"

namespace dwellbook::app::testing {

// What happened, in order: "kit.init /data us", "login.on", "server.start".
class EventLog {
 public:
  void add(std::string event);
  std::vector<std::string> events() const;
  // The events that start with `prefix`, in order.
  std::vector<std::string> matching(const std::string& prefix) const;
  // Position of the first event equal to `event`; -1 when absent.
  int indexOf(const std::string& event) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

// A kit whose collect reports come from a queue ("changed": false once it
// runs out), whose requests answer from a function, and whose collect can be
// held at its start until the test lets it go.
class FakeKitCalls final : public KitCalls {
 public:
  explicit FakeKitCalls(EventLog& log) : log_(log) {}

  void queueReport(std::optional<std::string> report);
  void answer(std::function<KitResponse(const std::string& pathAndQuery)> answer);
  // While held, a collect that starts waits (after logging "kit.collect").
  void hold();
  void release();
  // Waits until `count` collects have started; false after panel::testing::kPatience.
  bool waitForCollects(int count);
  int collects() const;
  int finishedCollects() const;

  void init(const std::string& dataFolder, const std::string& country) override;
  std::optional<std::string> collect() override;
  KitResponse request(const std::string& pathAndQuery) override;
  void trim() override;

 private:
  EventLog& log_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::optional<std::string>> reports_;
  std::function<KitResponse(const std::string&)> answer_;
  bool held_ = false;
  int collects_ = 0;
  int finished_ = 0;
};

class FakeLoginItem final : public LoginItem {
 public:
  explicit FakeLoginItem(EventLog& log) : log_(log) {}
  std::expected<void, std::string> setEnabled(bool on) override;
  bool isEnabled() const override { return enabled; }
  bool enabled = false;
  bool fails = false;  // setEnabled gives an error and changes nothing

 private:
  EventLog& log_;
};

class FakeDesktop final : public Desktop {
 public:
  explicit FakeDesktop(EventLog& log) : log_(log) {}
  void setRegularActivation() override { log_.add("desktop.regular"); }
  void openSettingsPane(const QString& url) override { log_.add("desktop.pane " + url.toStdString()); }
  void relaunch(std::function<void()> done) override;
  void setClipboard(const QString& text) override;
  void activate() override { log_.add("desktop.activate"); }
  void quit() override;
  QString clipboard;

 private:
  EventLog& log_;
};

class FakeUpdater final : public Updater {
 public:
  explicit FakeUpdater(EventLog& log) : log_(log) {}
  void start() override { log_.add("updater.start"); }
  void checkForUpdates() override { log_.add("updater.check"); }

 private:
  EventLog& log_;
};

// Answers each dialog with the next queued answer (a path, or none for
// "cancelled"); with none queued, cancels.
class FakeSaveDialog final : public SaveDialog {
 public:
  explicit FakeSaveDialog(EventLog& log) : log_(log) {}
  void askForFile(const QString& proposedName,
                  std::function<void(std::optional<std::filesystem::path>)> done) override;
  std::deque<std::optional<std::filesystem::path>> answers;
  std::vector<QString> proposed;

 private:
  EventLog& log_;
};

class FakeAlerts final : public Alerts {
 public:
  explicit FakeAlerts(EventLog& log) : log_(log) {}
  void showError(const QString& title, const QString& detail) override;
  std::vector<std::pair<QString, QString>> shown;

 private:
  EventLog& log_;
};

// Exit statuses in order, then 0; an entry of none fails to start.
class FakeCommandRunner final : public CommandRunner {
 public:
  explicit FakeCommandRunner(EventLog& log) : log_(log) {}
  std::expected<int, std::string> run(const QStringList& argv, std::chrono::milliseconds timeout) override;
  std::deque<std::optional<int>> statuses;

 private:
  EventLog& log_;
};

class FakeWebServer final : public WebServer {
 public:
  explicit FakeWebServer(EventLog& log) : log_(log) {}
  void start() override { log_.add("server.start"); }
  void stop() override { log_.add("server.stop"); }

 private:
  EventLog& log_;
};

}  // namespace dwellbook::app::testing
