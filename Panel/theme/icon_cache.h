// Icon images fetched from the host ("/icon/<key>"), decoded once and kept
// for the life of the process in one store shared by every icon view, and
// the keys known to have no image, which are not asked for again.
#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Panel/core/protocols.h"
#include "util/thread_pool.h"

namespace panel {

// Decoded images by image key, behind one lock; read on the main thread,
// written by the cache's thread. Grows without eviction; emptied by clear().
class IconStore {
 public:
  static IconStore& shared();  // the process's, never released
  std::optional<QImage> find(const QString& key) const;
  void put(const QString& key, QImage image);
  void clear();
  qsizetype size() const;

 private:
  mutable std::mutex mutex_;
  QHash<QString, QImage> images_;
};

// The request path of an image key: "/icon/" and the key with letters, marks
// and digits (of any script) kept and every other character written as its
// UTF-8 bytes in "%XX" form ("mac:com.a" → "/icon/mac%3Acom%2Ea").
std::string iconPath(const QString& key);

// The icon's image, or none for a body that is not an image. Qt's allocation
// limit for decoded images stays on: icon files may come from outside.
std::optional<QImage> decodeIcon(const std::string& bytes);

// Fetches icons one at a time on a thread of its own (never the main thread).
class IconCache {
 public:
  explicit IconCache(IconStore& store = IconStore::shared());
  // Finishes the fetch that is running, then stops.
  ~IconCache();
  IconCache(const IconCache&) = delete;
  IconCache& operator=(const IconCache&) = delete;

  // The process's cache, over IconStore::shared(); never released.
  static IconCache& shared();
  // Empties the shared store (the missing set stays). The shell calls it when
  // the panel window closes; icons asked for later are fetched anew.
  static void clear();

  // Looks `key` up on the cache's thread: the stored image; none when the key
  // or the host is absent (nothing recorded) or the key is known missing;
  // else asks the host once, stores a 200 reply that decodes as an image, and
  // records any other reply as missing. `done` then runs on `context`'s
  // (the main) thread, unless `context` is gone.
  void image(std::optional<QString> key, std::shared_ptr<PanelHost> host, QObject* context,
             std::function<void(std::optional<QImage>)> done);
  // Forgets the keys known to have no image, after the work already queued.
  void resetMissing();

  IconStore& store() { return store_; }

 private:
  std::optional<QImage> fetch(const QString& key, PanelHost& host);

  IconStore& store_;
  QSet<QString> missing_;  // touched only on the cache's thread
  util::ThreadPool thread_{1};
};

}  // namespace panel
