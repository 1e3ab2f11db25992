// Fakes of the connect seams for tests: alerts that are recorded and
// answered with a chosen button, and a launcher that records what it was
// asked to open and start.
#pragma once

#include <vector>

#include "Dwellbook/connect/alerts.h"
#include "Dwellbook/connect/launcher.h"

namespace dwellbook::connect::testing {

class RecordingAlerts final : public Alerts {
 public:
  // Every alert is answered at once with this button.
  int answer = 0;
  std::vector<Alert> shown;

  void show(const Alert& alert, std::function<void(int chosen)> chosen) override {
    shown.push_back(alert);
    if (chosen) chosen(answer);
  }
};

class RecordingLauncher final : public Launcher {
 public:
  std::vector<QUrl> opened;
  std::vector<QStringList> started;

  void openUrl(const QUrl& url) override { opened.push_back(url); }
  std::expected<void, QString> start(const QStringList& command) override {
    started.push_back(command);
    return {};
  }
};

}  // namespace dwellbook::connect::testing
