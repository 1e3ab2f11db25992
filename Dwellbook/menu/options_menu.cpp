/*
 * Exposes the options list to QML as a flat list model. Rows come from optionsItems, and switch
 * states are read live from Settings, except Open at Login, which is cached in login_. Clicks
 * reach the application through the OptionsActions callbacks. Settings::changed repaints the
 * affected switch rows, and it adds or removes the trailing hint when both icons turn off or one
 * turns back on. The status row's title is recomputed from statusLine_ and problem_, and rows are
 * signalled only when what they show changes.
 */
#include "Dwellbook/menu/options_menu.h"

#include <QTimer>

#include "Dwellbook/cloud/cloud_writer.h"
#include "Dwellbook/platform/settings.h"
#include "Dwellbook/platform/settings_keys.h"

namespace dwellbook::menu {

namespace keys = platform::keys;

namespace {

// Maps switches to their settings keys. Open at Login has no key and buttons get null, so
// switchedOn reports them off.
const char* settingOf(ItemId id) {
  switch (id) {
    case ItemId::ShowInMenuBar: return keys::kShowMenuBarIcon;
    case ItemId::ShowInDock: return keys::kShowDockIcon;
    case ItemId::BrowserAccess: return keys::kBrowserAccess;
    default: return nullptr;
  }
}

QString kindName(ItemKind kind) {
  switch (kind) {
    case ItemKind::Button: return QStringLiteral("button");
    case ItemKind::Switch: return QStringLiteral("switch");
    case ItemKind::Divider: return QStringLiteral("divider");
    case ItemKind::Text: return QStringLiteral("text");
  }
  return {};
}

// Calls the action only when it is set, which makes an empty OptionsActions entry a no-op.
template <class F>
void run(const F& action, auto&&... args) {
  if (action) action(std::forward<decltype(args)>(args)...);
}

}  // namespace

OptionsMenu::OptionsMenu(platform::Settings& settings, OptionsActions actions, std::uint16_t serverPort,
                         QObject* parent)
    : QAbstractListModel(parent), settings_(settings), actions_(std::move(actions)), port_(serverPort) {
  // Read once here; afterwards only refresh() and setChecked change it.
  login_ = actions_.loginItemEnabled && actions_.loginItemEnabled();
  items_ = optionsItems(noIcons(), port_);
  connect(&settings_, &platform::Settings::changed, this, &OptionsMenu::settingChanged);
}

OptionsMenu::~OptionsMenu() = default;

int OptionsMenu::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

const OptionsItem* OptionsMenu::item(int row) const {
  // Out-of-range rows give null, which every caller ignores.
  return row >= 0 && row < rowCount() ? &items_[static_cast<std::size_t>(row)] : nullptr;
}

// Returns the first match, or -1 when the id is not listed, as with Hint while an icon is shown.
int OptionsMenu::row(ItemId id) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

bool OptionsMenu::switchedOn(ItemId id) const {
  if (id == ItemId::OpenAtLogin) return login_;
  const char* key = settingOf(id);
  return key != nullptr && settings_.flag(key);
}

QVariant OptionsMenu::data(const QModelIndex& index, int role) const {
  const OptionsItem* it = index.isValid() ? item(index.row()) : nullptr;
  if (!it) return {};
  switch (role) {
    case Qt::DisplayRole:
    // The status row ignores its stored empty title.
    case TitleRole: return it->id == ItemId::StatusLine ? statusLine() : it->title;
    case KindRole: return kindName(it->kind);
    case SwitchedOnRole: return it->kind == ItemKind::Switch && switchedOn(it->id);
    case CheckableRole: return it->kind == ItemKind::Switch;
    case ActionableRole: return it->kind == ItemKind::Button || it->kind == ItemKind::Switch;
    case SeparatorRole: return it->kind == ItemKind::Divider;
    case CheckMarkRole:
      return it->kind == ItemKind::Switch && switchedOn(it->id) ? QStringLiteral("\u2713") : QString();
    default: return {};
  }
}

QHash<int, QByteArray> OptionsMenu::roleNames() const {
  return {{KindRole, "kind"},           {TitleRole, "title"},           {SwitchedOnRole, "switchedOn"},
          {CheckableRole, "checkable"}, {ActionableRole, "actionable"}, {SeparatorRole, "separator"},
          {CheckMarkRole, "checkMark"}};
}

int OptionsMenu::rowHeight(int row, int naturalHeight) const {
  constexpr int kDividerHeight = 9;
  const OptionsItem* it = item(row);
  // Dividers are 9 pixels high whatever the font.
  return it && it->kind == ItemKind::Divider ? kDividerHeight : naturalHeight;
}

int OptionsMenu::rowHeight(int row, qreal textHeight, qreal topPadding, qreal bottomPadding) const {
  // Text of 14.6 with paddings 4 and 4 gives 22, truncated toward zero.
  return rowHeight(row, static_cast<int>(textHeight + topPadding + bottomPadding));
}

// A mark of 12 and spacing of 6 give an inset of 18 for switches and 0 for the rest.
qreal OptionsMenu::titleInset(bool checkable, qreal markWidth, qreal spacing) {
  return checkable ? markWidth + spacing : 0;
}

void OptionsMenu::refresh() {
  const bool login = actions_.loginItemEnabled && actions_.loginItemEnabled();
  // Emits only when the system's answer differs from the cached one.
  if (login == login_) return;
  login_ = login;
  itemChanged(ItemId::OpenAtLogin);
}

void OptionsMenu::trigger(int row) {
  const OptionsItem* it = item(row);
  // Only buttons act here; switches go through setChecked.
  if (!it || it->kind != ItemKind::Button) return;
  switch (it->id) {
    case ItemId::ChangeCategory:
      // The window first, so that a panel is there to receive the request.
      run(actions_.showPanel);
      run(actions_.openCategories);
      break;
    case ItemId::ExportJson:
      // Shows the panel first, as for Change Category, so that the export request has a receiver.
      run(actions_.showPanel);
      run(actions_.postExport, QStringLiteral("file"));
      break;
    case ItemId::CopyJson: run(actions_.postExport, QStringLiteral("copy")); break;
    case ItemId::ExportFullHistory: run(actions_.exportFullHistory); break;
    case ItemId::ConnectToClaude: run(actions_.connectToClaude); break;
    case ItemId::OpenInBrowser:
      // Turns browser access on for good, so the page keeps working after a
      // restart; only this user's connections are answered.
      settings_.setValue(keys::kBrowserAccess, true);
      run(actions_.startServer);
      run(actions_.openUrl, browserUrl());
      break;
    case ItemId::CheckForUpdates: run(actions_.checkForUpdates); break;
    case ItemId::About: run(actions_.showAbout); break;
    default: break;
  }
}

void OptionsMenu::setChecked(int row, bool on) {
  const OptionsItem* it = item(row);
  // Returns when the switch already shows `on`, so repeating a value runs no action.
  if (!it || it->kind != ItemKind::Switch || switchedOn(it->id) == on) return;
  const ItemId id = it->id;
  if (id == ItemId::OpenAtLogin) {
    // The switch keeps the user's choice, also while the system still has
    // to approve it.
    login_ = on;
    itemChanged(id);
    run(actions_.setLoginItem, on);
    return;
  }
  settings_.setValue(settingOf(id), on);  // the rows follow through settingChanged
  if (id == ItemId::ShowInDock) {
    run(actions_.setDockIcon, on);
    // In a later turn, once the policy change has settled.
    QTimer::singleShot(0, this, [this] { run(actions_.showPanel); });
  } else if (id == ItemId::BrowserAccess) {
    // Turning the switch on starts the server; turning it off stops it.
    run(on ? actions_.startServer : actions_.stopServer);
  }
}

void OptionsMenu::setStatusLine(const QString& line) {
  // Both setters capture the shown line first so that statusShown can compare against it.
  const QString before = statusLine();
  statusLine_ = line;
  statusShown(before);
}

void OptionsMenu::setProblem(const QString& problem) {
  const QString before = statusLine();
  problem_ = problem;
  statusShown(before);
}

void OptionsMenu::statusShown(const QString& before) {
  // Nothing is emitted when the visible line stays the same.
  if (statusLine() == before) return;
  itemChanged(ItemId::StatusLine);
  emit statusLineChanged();
}

void OptionsMenu::followStatusLine(const cloud::CloudWriter& writer) {
  // Takes the current line first, then follows each later change.
  setStatusLine(writer.statusLine());
  connect(&writer, &cloud::CloudWriter::statusLineChanged, this, &OptionsMenu::setStatusLine);
}

bool OptionsMenu::noIcons() const {
  // True only when both icon settings are off.
  return !settings_.flag(keys::kShowMenuBarIcon) && !settings_.flag(keys::kShowDockIcon);
}

void OptionsMenu::settingChanged(const QString& key) {
  for (const ItemId id : {ItemId::ShowInMenuBar, ItemId::ShowInDock, ItemId::BrowserAccess}) {
    // A key that matches no switch repaints no row.
    if (key == QLatin1String(settingOf(id))) itemChanged(id);
  }
  // Runs on every change; updateHint returns early unless the hint's presence must flip.
  updateHint();
}

void OptionsMenu::itemChanged(ItemId id) {
  const int at = row(id);
  // An id with no row is ignored.
  if (at < 0) return;
  const QModelIndex changed = index(at);
  emit dataChanged(changed, changed);
}

void OptionsMenu::updateHint() {
  const bool shown = row(ItemId::Hint) >= 0;
  const bool wanted = noIcons();
  if (shown == wanted) return;
  const std::vector<OptionsItem> next = optionsItems(wanted, port_);
  // Example: 16 rows becoming 18 gives first 16 and last 17, which are the divider and the hint;
  // the reverse removes the same two rows.
  const int first = static_cast<int>(std::min(items_.size(), next.size()));
  const int last = static_cast<int>(std::max(items_.size(), next.size())) - 1;
  if (wanted) {
    beginInsertRows(QModelIndex(), first, last);
    items_ = next;
    endInsertRows();
  } else {
    beginRemoveRows(QModelIndex(), first, last);
    items_ = next;
    endRemoveRows();
  }
}

}  // namespace dwellbook::menu
