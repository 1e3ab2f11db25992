// dwb-panel-snapshot: draws the panel's still snapshot of a data folder to a
// PNG at a given width, the way the application would show it, without a
// display (offscreen platform, software renderer).
//
//   dwb-panel-snapshot --data DIR --width 480 --out day.png
//       [--device ios|mac|all] [--mode day|week|month|all] [--anchor YYYY-MM-DD]
//       [--categories] [--dark]
//
// The panel core runs against the kit in this process (its real bridge and
// host); the events that pick the device, period and day are sent before
// the picture is taken, and the core is let settle after each.
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Panel/core/panel_core.h"
#include "Panel/kit/kit_bridge.h"
#include "Panel/views/qt/engine.h"
#include "Panel/views/qt/screens.h"
#include "dwbkit/kit_state.h"

Q_IMPORT_QML_PLUGIN(Dwellbook_PanelPlugin)

namespace {

using namespace std::chrono_literals;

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

int fail(const QString& message) {
  std::fprintf(stderr, "dwb-panel-snapshot: %s\n", qPrintable(message));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_QUICK_BACKEND", "software", 0);
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName("dwb-panel-snapshot");

  QCommandLineParser args;
  args.setApplicationDescription("Draws the panel's still snapshot of a data folder to a PNG.");
  args.addHelpOption();
  args.addOptions({{"data", "The data folder.", "dir"},
                   {"width", "The width in points.", "points", "480"},
                   {"out", "The PNG to write.", "file"},
                   {"device", "ios, mac or all.", "device"},
                   {"mode", "day, week, month or all.", "mode"},
                   {"anchor", "The day to show, YYYY-MM-DD.", "day"},
                   {"categories", "Draw the categories screen."},
                   {"dark", "Draw the dark appearance."}});
  args.process(app);
  if (!args.isSet("data") || !args.isSet("out")) return fail("--data and --out are required");
  bool ok = false;
  const int width = args.value("width").toInt(&ok);
  if (!ok || width < 200 || width > 4000) return fail("--width must be a whole number from 200 to 4000");

  if (args.isSet("dark")) {
    QPalette dark;
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    QGuiApplication::setPalette(dark);
  }

  dwbkit::init(args.value("data").toStdString(), "us");
  auto bridge = std::make_shared<panel::KitBridge>();
  auto host = std::make_shared<panel::KitHost>();
  panel::PanelCore core(bridge, host);
  core.start();
  settle(core);
  if (args.isSet("device")) send(core, "SetDevice", args.value("device"));
  if (args.isSet("mode")) send(core, "SetMode", args.value("mode"));
  if (args.isSet("anchor")) send(core, "SetAnchor", args.value("anchor"));
  if (args.isSet("categories")) send(core, "OpenCategories", QVariant());
  if (!core.hasViewModel()) return fail("the core published no view model");

  panel::views::Screens screens(core, panel::views::Screens::Mode::Still);
  // The header as the application shows it, with the build's donation link.
  screens.setDonation(QString::fromUtf8(DWB_DONATION_LABEL), QUrl(QString::fromUtf8(DWB_DONATION_PAGE)));
  QQuickView view;
  panel::views::prepareEngine(*view.engine());
  view.setInitialProperties({{"screens", QVariant::fromValue(&screens)}});
  view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Dwellbook/Panel/PanelSnapshot.qml")));
  if (!view.errors().isEmpty() || !view.rootObject()) return fail("the snapshot view did not load");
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
  const QImage image = view.grabWindow();
  if (image.isNull() || !image.save(args.value("out"), "PNG")) return fail("could not write " + args.value("out"));
  std::printf("%s: %dx%d\n", qPrintable(args.value("out")), image.width(), image.height());
  return 0;
}
