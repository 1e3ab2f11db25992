// The alerts "Connect to Claude…" shows: a message, a text below it and one
// or more buttons. The application shows them as message boxes; tests use
// a recorder (testing/recording_alerts.h).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace dwellbook::connect {

struct Alert {
  QString message;      // the first, bold line
  QString informative;  // the text below it
  QStringList buttons;  // the first is the default; empty: one "OK"
  friend bool operator==(const Alert&, const Alert&) = default;
};

class Alerts {
 public:
  virtual ~Alerts() = default;
  // Shows `alert` and returns; `chosen` later gets the index of the button
  // the user picked (a dismissed alert picks its last button). Main thread.
  virtual void show(const Alert& alert, std::function<void(int chosen)> chosen) = 0;
};

// Alerts as application-modal message boxes that do not block the event
// loop. Needs a QApplication.
class MessageBoxAlerts final : public Alerts {
 public:
  void show(const Alert& alert, std::function<void(int chosen)> chosen) override;
};

}  // namespace dwellbook::connect
