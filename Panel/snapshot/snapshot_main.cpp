// dwb-panel-snapshot: draws the panel's still snapshot of a data folder to a
// PNG at a given width, the way the application would show it, without a
// display (offscreen platform, software renderer).
//
//   dwb-panel-snapshot --data DIR --width 480 --out day.png
//       [--device ios|mac|all] [--mode day|week|month|all] [--anchor YYYY-MM-DD]
//       [--categories] [--dark]
//   dwb-panel-snapshot --data DIR --width 520 --out first.png --preparing
//       [--height 640] [--dark]
//
// The panel core runs against the kit in this process (its real bridge and
// host); the events that pick the device, period and day are sent before
// the picture is taken, and the core is let settle after each.
//
// --preparing draws the window as a first run shows it: the preparing sheet
// over the screen, `--height` points high. The history's events are held
// back, so the core stays at its first load, polls the kit's progress and
// shows its preparing screen.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "Panel/core/panel_core.h"
#include "Panel/kit/kit_bridge.h"
#include "Panel/views/qt/engine.h"
#include "Panel/views/qt/screens.h"
#include "dwbkit/kit_state.h"
#include "dwbkit/request.h"
#include "util/command_line.h"

Q_IMPORT_QML_PLUGIN(Dwellbook_PanelPlugin)

namespace {

using namespace std::chrono_literals;

const util::command_line::Program kProgram{
    .name = "dwb-panel-snapshot",
    .forms = {"--data DIR --out FILE [--width POINTS] [--device ios|mac|all] [--mode day|week|month|all]\n"
              "                          [--anchor YYYY-MM-DD] [--categories] [--dark]",
              "--data DIR --out FILE [--width POINTS] --preparing [--height POINTS] [--dark]"},
    .about = "Draws the panel's still snapshot of a data folder to a PNG, the way the application would\n"
             "show it, without a display.",
    .options = {{.name = "--data", .value = "DIR", .help = "the data folder"},
                {.name = "--out", .value = "FILE", .help = "the PNG to write"},
                {.name = "--width", .value = "POINTS", .help = "the width, 200 to 4000 (480 unless given)"},
                {.name = "--device", .value = "DEVICE", .help = "ios, mac or all"},
                {.name = "--mode", .value = "MODE", .help = "day, week, month or all"},
                {.name = "--anchor", .value = "DAY", .help = "the day to show, YYYY-MM-DD"},
                {.name = "--categories", .help = "draw the categories screen"},
                {.name = "--preparing", .help = "draw the window of a first run: the preparing sheet over the screen"},
                {.name = "--height",
                 .value = "POINTS",
                 .help = "the window's height, with --preparing: 200 to 4000 (640 unless given)"},
                {.name = "--dark", .help = "draw the dark appearance"}},
};

// Runs the event loop until the core has nothing in flight, or 60 s.
void settle(panel::PanelCore& core) {
  bool done = false;
  core.settled(60s, [&] { done = true; });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  QCoreApplication::processEvents();
}

void send(panel::PanelCore& core, const QString& name, const QVariant& value) {
  core.dispatch(value.isValid() ? QVariant(QVariantMap{{name, value}}) : QVariant(name));
  settle(core);
}

// Holds the kit's "/api/events" answers back until release(): the core's
// first load does not end while they are held. Requests run on the core's
// data workers, so a held one blocks only its worker.
class EventsGate {
 public:
  panel::HostReply request(std::string_view pathAndQuery) {
    if (pathAndQuery.starts_with("/api/events")) {
      std::unique_lock lock(mutex_);
      open_.wait(lock, [this] { return released_; });
    }
    dwbkit::Reply reply = dwbkit::request(pathAndQuery);
    return panel::HostReply{reply.status, std::move(reply.body)};
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    open_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  bool released_ = false;
};

int fail(const QString& message) {
  std::fprintf(stderr, "dwb-panel-snapshot: %s\n", qPrintable(message));
  return 2;
}

QString text(std::optional<std::string_view> value) {
  return value ? QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size())) : QString();
}

// Loads a root of the panel for still `screens` into `view`, or fails.
bool loadRoot(QQuickView& view, panel::views::Screens& screens, const QString& root) {
  // The header as the application shows it, with the build's donation link.
  screens.setDonation(QString::fromUtf8(DWB_DONATION_LABEL), QUrl(QString::fromUtf8(DWB_DONATION_PAGE)));
  panel::views::prepareEngine(*view.engine());
  view.setInitialProperties({{"screens", QVariant::fromValue(&screens)}});
  view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Dwellbook/Panel/%1.qml").arg(root)));
  return view.errors().isEmpty() && view.rootObject() != nullptr;
}

int save(QQuickView& view, const QString& out) {
  const QImage image = view.grabWindow();
  if (image.isNull() || !image.save(out, "PNG")) return fail("could not write " + out);
  std::printf("%s: %dx%d\n", qPrintable(out), image.width(), image.height());
  return 0;
}

// The window of a first run: waits (at most 20 s) for the core's preparing
// screen, then draws the panel's root, the sheet over the screen.
int drawPreparing(panel::PanelCore& core, EventsGate& gate, const QString& out, int width, int height) {
  // The held requests end before the core does, which waits for them.
  struct Release {
    EventsGate& gate;
    ~Release() { gate.release(); }
  } release{gate};
  QElapsedTimer waited;
  waited.start();
  while (!(core.vm() && core.vm()->preparing) && waited.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  if (!(core.vm() && core.vm()->preparing)) return fail("the core showed no preparing screen");

  panel::views::Screens screens(core, panel::views::Screens::Mode::Still);
  QQuickView view;
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  if (!loadRoot(view, screens, QStringLiteral("PanelView"))) return fail("the panel view did not load");
  view.resize(width, height);
  view.show();
  for (int round = 0; round < 20; ++round) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return save(view, out);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_QUICK_BACKEND", "software", 0);
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName("dwb-panel-snapshot");

  // The application object has taken Qt's own options (-platform, -style, …).
  const auto args = util::command_line::parse(kProgram, argc, argv);
  if (!args) return util::command_line::report(kProgram, args.error());
  using util::command_line::refuse;
  if (args->value("--data").value_or("").empty() || args->value("--out").value_or("").empty())
    return refuse(kProgram, "--data DIR and --out FILE are required");
  const auto widthArg = args->number("--width", 200, 4000, 480);
  if (!widthArg) return refuse(kProgram, widthArg.error());
  const int width = static_cast<int>(*widthArg);
  const bool preparing = args->has("--preparing");
  const auto heightArg = args->number("--height", 200, 4000, 640);
  if (!heightArg) return refuse(kProgram, heightArg.error());
  if (args->has("--height") && !preparing) return refuse(kProgram, "--height goes with --preparing");
  if (preparing && (args->has("--device") || args->has("--mode") || args->has("--anchor") || args->has("--categories")))
    return refuse(kProgram, "--preparing draws the first run's screen: no --device, --mode, --anchor or --categories");
  const QString out = text(args->value("--out"));

  if (args->has("--dark")) {
    QPalette dark;
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    QGuiApplication::setPalette(dark);
  }

  dwbkit::init(std::string(*args->value("--data")), "us");
  auto bridge = std::make_shared<panel::KitBridge>();
  EventsGate gate;
  auto host = preparing ? std::make_shared<panel::KitHost>(panel::KitHost::Shell{
                              .request = [&gate](std::string_view path) { return gate.request(path); }})
                        : std::make_shared<panel::KitHost>();
  panel::PanelCore core(bridge, host);
  core.start();
  if (preparing) return drawPreparing(core, gate, out, width, static_cast<int>(*heightArg));
  settle(core);
  if (args->has("--device")) send(core, "SetDevice", text(args->value("--device")));
  if (args->has("--mode")) send(core, "SetMode", text(args->value("--mode")));
  if (args->has("--anchor")) send(core, "SetAnchor", text(args->value("--anchor")));
  if (args->has("--categories")) send(core, "OpenCategories", QVariant());
  if (!core.hasViewModel()) return fail("the core published no view model");

  panel::views::Screens screens(core, panel::views::Screens::Mode::Still);
  QQuickView view;
  if (!loadRoot(view, screens, QStringLiteral("PanelSnapshot"))) return fail("the snapshot view did not load");
  QQuickItem* root = view.rootObject();
  root->setWidth(width);
  view.resize(width, 100);
  view.show();
  // Let layout settle (icons arrive from the kit meanwhile), then size the
  // window to the content and draw it.
  for (int round = 0; round < 20; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const int height = std::max(1, qCeil(root->implicitHeight()));
    if (view.height() != height) view.resize(width, height);
    root->setHeight(height);
  }
  settle(core);
  QCoreApplication::processEvents();
  return save(view, out);
}
