#include "Dwellbook/app/kit.h"

#include <QMetaObject>

#include "util/json.h"

namespace dwellbook::app {

Kit::Kit(KitCalls& calls, platform::Clock& clock, QObject* parent) : QObject(parent), calls_(calls), clock_(clock) {}

Kit::~Kit() { stop(); }

void Kit::stop() {
  timer_.reset();
  queue_.stopTaking();
}

void Kit::start(const std::string& dataFolder, const std::string& country) {
  calls_.init(dataFolder, country);
  queue_.post([this] { collect(); });
  timer_ = clock_.every(kCollectInterval, this, [this] { queue_.post([this] { collect(); }); });
}

std::string unsavedHistoryText(const std::string& tickError) {
  return "new screen time is not being saved (" + tickError + ")";
}

void Kit::collect() {
  const std::optional<std::string> report = calls_.collect();
  if (!report) return;
  const auto parsed = util::json::parse(*report);
  if (!parsed || !parsed->is_object()) return;
  // A failing tick keeps failing every minute, and the history stops growing
  // while it does: the shell shows it, and says so once per change. Access
  // reaches the panel through the setup facts, not through this report.
  const util::json::Value* error = parsed->find("error");
  if (keepTickError(error && error->is_string() ? std::optional(error->as_string()) : std::nullopt)) {
    QMetaObject::invokeMethod(this, [this] { emit tickErrorChanged(); }, Qt::QueuedConnection);
  }
  // Only the boolean true counts as new data.
  const util::json::Value* changed = parsed->find("changed");
  if (changed == nullptr || !changed->is_bool() || !changed->as_bool()) return;
  QMetaObject::invokeMethod(this, [this] { didChange(); }, Qt::QueuedConnection);
}

bool Kit::keepTickError(std::optional<std::string> error) {
  std::lock_guard lock(errorMutex_);
  if (error == tickError_) return false;
  tickError_ = std::move(error);
  return true;
}

std::optional<std::string> Kit::tickError() const {
  std::lock_guard lock(errorMutex_);
  return tickError_;
}

void Kit::didChange() {
  if (onChange_) onChange_();
  if (onNewData_) onNewData_();
}

void Kit::collectNow() { queue_.submit([this] { collect(); }).wait(); }

dwbkit::Reply Kit::handle(std::string_view pathAndQuery) {
  KitResponse response = calls_.request(std::string(pathAndQuery));
  return dwbkit::Reply{response.status, response.contentType.value_or("application/octet-stream"),
                       std::move(response.body).value_or(std::string())};
}

}  // namespace dwellbook::app
