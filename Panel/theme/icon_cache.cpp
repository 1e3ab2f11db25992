/*
 * Implements the icon cache. It has a locked hash of decoded images, builds a request path from an
 * image key, and decodes a reply body into an image. A single worker thread looks up each key,
 * checking the store first and then the keys known to be missing, before it asks the host. image()
 * queues the lookup on that thread and passes the result back to the main thread together with a
 * QPointer guard. The missing set is only touched on the worker thread, so resetMissing is queued
 * there as well.
 */
#include "Panel/theme/icon_cache.h"

#include <QBuffer>
#include <QByteArray>
#include <QChar>
#include <QImageReader>
#include <QPointer>

#include "Panel/core/main_thread.h"

namespace panel {

IconStore& IconStore::shared() {
  // The store is allocated once and never deleted, so it is not destroyed at process exit.
  static IconStore* store = new IconStore;
  return *store;
}

std::optional<QImage> IconStore::find(const QString& key) const {
  std::lock_guard lock(mutex_);
  auto it = images_.constFind(key);
  if (it == images_.cend()) return std::nullopt;
  // This returns a QImage copy; Qt images share their pixel data implicitly, so the pixels
  // themselves are not duplicated.
  return *it;
}

void IconStore::put(const QString& key, QImage image) {
  std::lock_guard lock(mutex_);
  images_.insert(key, std::move(image));
}

void IconStore::clear() {
  std::lock_guard lock(mutex_);
  images_.clear();
}

qsizetype IconStore::size() const {
  std::lock_guard lock(mutex_);
  return images_.size();
}

std::string iconPath(const QString& key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string path = "/icon/";
  // The loop works per code point, so a character outside the BMP is classified and encoded as a
  // whole: U+1F600 is a symbol and becomes four %XX groups.
  for (char32_t cp : key.toUcs4()) {
    const QByteArray utf8 = QString::fromUcs4(&cp, 1).toUtf8();
    switch (QChar::category(cp)) {
      case QChar::Letter_Uppercase:
      case QChar::Letter_Lowercase:
      case QChar::Letter_Titlecase:
      case QChar::Letter_Modifier:
      case QChar::Letter_Other:
      case QChar::Mark_NonSpacing:
      case QChar::Mark_SpacingCombining:
      case QChar::Mark_Enclosing:
      case QChar::Number_DecimalDigit:
      case QChar::Number_Letter:
      case QChar::Number_Other:
        path.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        break;
      default:
        for (unsigned char c : utf8) {
          path += '%';
          // The high nibble comes first, then the low one, so the byte 0x3A (':') gives "%3A".
          path += kHex[c >> 4];
          path += kHex[c & 15];
        }
    }
  }
  return path;
}

std::optional<QImage> decodeIcon(const std::string& bytes) {
  // fromRawData wraps the string's bytes without copying them, so `bytes` must stay alive while
  // the reader uses it, which holds within this call.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The reader's allocation limit (Qt's default) is deliberately left on.
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

IconCache::IconCache(IconStore& store) : store_(store) {}

IconCache::~IconCache() = default;

IconCache& IconCache::shared() {
  static IconCache* cache = new IconCache(IconStore::shared());
  return *cache;
}

void IconCache::clear() { IconStore::shared().clear(); }

void IconCache::image(std::optional<QString> key, std::shared_ptr<PanelHost> host, QObject* context,
                      std::function<void(std::optional<QImage>)> done) {
  QPointer<QObject> guard(context);
  // The lambda captures the QPointer rather than the raw context, so the hop back to the main
  // thread can tell whether the context still exists.
  thread_.post([this, key = std::move(key), host = std::move(host), guard, done = std::move(done)]() mutable {
    // A missing key or missing host returns none at once, without touching the store or the
    // missing set.
    std::optional<QImage> image = key && host ? fetch(*key, *host) : std::nullopt;
    runOnMainThread(guard, [done = std::move(done), image = std::move(image)]() mutable { done(std::move(image)); });
  });
}

void IconCache::resetMissing() {
  thread_.post([this] { missing_.clear(); });
}

std::optional<QImage> IconCache::fetch(const QString& key, PanelHost& host) {
  if (std::optional<QImage> stored = store_.find(key)) return stored;
  // A known-missing key returns without a request; only resetMissing empties this set, and
  // IconCache::clear leaves it alone.
  if (missing_.contains(key)) return std::nullopt;
  const HostReply reply = host.get(iconPath(key));
  // Any non-200 status and any 200 body that fails to decode are handled the same way: the key is
  // recorded missing and not requested again.
  std::optional<QImage> image = reply.status == 200 ? decodeIcon(reply.body) : std::nullopt;
  if (!image) {
    missing_.insert(key);
    return std::nullopt;
  }
  store_.put(key, *image);
  return image;
}

}  // namespace panel
