#include "Dwellbook/app/kit.h"

#include <QMetaObject>

#include "util/json.h"

namespace dwellbook::app {

Kit::Kit(KitCalls& calls, platform::Clock& clock, QObject* parent) : QObject(parent), calls_(calls), clock_(clock) {}

Kit::~Kit() = default;

void Kit::start(const std::string& dataFolder, const std::string& country) {
  calls_.init(dataFolder, country);
  queue_.post([this] { collect(); });
  timer_ = clock_.every(kCollectInterval, this, [this] { queue_.post([this] { collect(); }); });
}

void Kit::collect() {
  const std::optional<std::string> report = calls_.collect();
  if (!report) return;
  const auto parsed = util::json::parse(*report);
  if (!parsed || !parsed->is_object()) return;
  // Only the boolean true counts: access, errors and counts reach the panel
  // through the setup facts, not through this report.
  const util::json::Value* changed = parsed->find("changed");
  if (changed == nullptr || !changed->is_bool() || !changed->as_bool()) return;
  QMetaObject::invokeMethod(this, [this] { didChange(); }, Qt::QueuedConnection);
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
