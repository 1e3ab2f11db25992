/*
 * Fakes of the machine's services for tests; each one writes what it is asked into a shared
 * EventLog as short text lines, so a test can check calls and their order across threads. EventLog
 * guards its list with a mutex and hands out copies. FakeKitCalls lets a test block collect() with
 * hold() and release(), and wait for collect counts through a condition variable. It serves queued
 * reports in order and then a default report. The relaunch and save-dialog fakes queue their
 * callbacks on the application's event loop, so a test must spin that loop to see them.
 */
#include "Dwellbook/app/testing/fakes.h"

#include <QMetaObject>
#include <QStringList>
#include <QCoreApplication>

#include "Panel/testing/qt_support.h"

namespace dwellbook::app::testing {

void EventLog::add(std::string event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

std::vector<std::string> EventLog::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<std::string> EventLog::matching(const std::string& prefix) const {
  std::vector<std::string> out;
  // Filters a copy from events(), so the lock is not held while matching.
  for (const std::string& e : events()) {
    if (e.starts_with(prefix)) out.push_back(e);
  }
  return out;
}

int EventLog::indexOf(const std::string& event) const {
  const auto all = events();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Returns the first match, or -1 when there is none, so a test can compare the order of two
    // events.
    if (all[i] == event) return static_cast<int>(i);
  }
  return -1;
}

void EventLog::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

void FakeKitCalls::queueReport(std::optional<std::string> report) {
  std::lock_guard lock(mutex_);
  reports_.push_back(std::move(report));
}

void FakeKitCalls::answer(std::function<KitResponse(const std::string&)> answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

void FakeKitCalls::hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void FakeKitCalls::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  // Waiters are woken after the lock is released; a collect waiting on held_ then goes on.
  changed_.notify_all();
}

bool FakeKitCalls::waitForCollects(int count) {
  std::unique_lock lock(mutex_);
  // Returns false after kPatience if fewer collects have started; a held collect counts as
  // started.
  return changed_.wait_for(lock, panel::testing::kPatience, [&] { return collects_ >= count; });
}

int FakeKitCalls::collects() const {
  std::lock_guard lock(mutex_);
  return collects_;
}

int FakeKitCalls::finishedCollects() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

void FakeKitCalls::init(const std::string& dataFolder, const std::string& country) {
  log_.add("kit.init " + dataFolder + " " + country);
}

std::optional<std::string> FakeKitCalls::collect() {
  log_.add("kit.collect");
  std::unique_lock lock(mutex_);
  // The count goes up and is announced before the hold wait, so a test can wait for a held collect
  // and then release it.
  ++collects_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return !held_; });
  std::optional<std::string> report = R"({"access":"ok","changed":false,"devices":0,"error":null,"ms":1,"stored":{"changes":0,"intervals":0}})";
  if (!reports_.empty()) {
    // Queued reports are served first in, first out; a queued nullopt makes collect return no
    // report.
    report = std::move(reports_.front());
    reports_.pop_front();
  }
  // finished_ counts only collects that got past the hold.
  ++finished_;
  changed_.notify_all();
  return report;
}

KitResponse FakeKitCalls::request(const std::string& pathAndQuery) {
  log_.add("kit.request " + pathAndQuery);
  std::function<KitResponse(const std::string&)> answer;
  {
    std::lock_guard lock(mutex_);
    // The answer is copied under the lock and called without it held.
    answer = answer_;
  }
  if (answer) return answer(pathAndQuery);
  // With no answer set, every request gets a 404.
  return KitResponse{404, "application/json", R"({"error":"not found"})"};
}

void FakeKitCalls::trim() { log_.add("kit.trim"); }

std::expected<void, std::string> FakeLoginItem::setEnabled(bool on) {
  log_.add(on ? "login.on" : "login.off");
  // The attempt is logged even when it fails, and enabled keeps its old value.
  if (fails) return std::unexpected(std::string("not allowed"));
  enabled = on;
  return {};
}

void FakeDesktop::relaunch(std::function<void()> done) {
  log_.add("desktop.relaunch");
  // done runs on a later turn of the event loop, not inside relaunch.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(done), Qt::QueuedConnection);
}

void FakeDesktop::setClipboard(const QString& text) {
  log_.add("desktop.clipboard");
  clipboard = text;
}

void FakeDesktop::quit() { log_.add("desktop.quit"); }

void FakeSaveDialog::askForFile(const QString& proposedName,
                                std::function<void(std::optional<std::filesystem::path>)> done) {
  log_.add("dialog.save " + proposedName.toStdString());
  proposed.push_back(proposedName);
  std::optional<std::filesystem::path> answer;
  // Answers are used in order; once they run out, the answer is a cancel (nullopt).
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  // Answered later, as a real dialog is.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [done = std::move(done), answer] { done(answer); }, Qt::QueuedConnection);
}

void FakeAlerts::showError(const QString& title, const QString& detail) {
  log_.add("alert " + title.toStdString());
  shown.emplace_back(title, detail);
}

std::expected<int, std::string> FakeCommandRunner::run(const QStringList& argv, std::chrono::milliseconds) {
  log_.add("run " + argv.join(' ').toStdString());
  // Exit 0 when no status is queued; a queued nullopt gives "cannot start <first argument>". With
  // statuses {150, nullopt}, the first run returns 150 and the second an error.
  std::optional<int> status = 0;
  if (!statuses.empty()) {
    status = statuses.front();
    statuses.pop_front();
  }
  if (!status) return std::unexpected(std::string("cannot start ") + argv.value(0).toStdString());
  return *status;
}

}  // namespace dwellbook::app::testing
