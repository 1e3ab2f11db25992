// One use of an app: the element of the core's event list.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace shared::stats {

// The prefix of a Mac app's key ("mac:com.apple.Safari"); an iPhone app's key
// has none.
inline constexpr std::string_view kMacPrefix = "mac:";

// True for the key of a Mac app.
constexpr bool is_mac_key(std::string_view key) { return key.starts_with(kMacPrefix); }

// An app key ("com.apple.MobileSMS", "mac:com.apple.Safari") held as shared,
// immutable text: every use of one app can point at the same bytes, and
// copying a key or a use never copies text.
// The text's hash is computed once, when the key is made, so the maps of
// the statistics never hash a key's bytes again.
class AppKey {
 public:
  AppKey();  // the empty key
  explicit AppKey(std::string_view key) : text_(std::make_shared<const Text>(key)) {}

  const std::string& str() const { return text_->text; }
  std::string_view view() const { return text_->text; }
  operator std::string_view() const { return text_->text; }
  bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
  // std::hash of the text.
  std::size_t hash() const { return text_->hash; }

  friend bool operator==(const AppKey& a, const AppKey& b) {
    return a.text_ == b.text_ || (a.text_->hash == b.text_->hash && a.text_->text == b.text_->text);
  }
  friend bool operator==(const AppKey& a, std::string_view b) { return a.view() == b; }

 private:
  struct Text {
    explicit Text(std::string_view s) : text(s), hash(std::hash<std::string_view>{}(s)) {}
    std::string text;
    std::size_t hash;
  };
  std::shared_ptr<const Text> text_;  // never null
};

// Hash and equality that accept AppKey, std::string and text views alike, so
// maps keyed by app keys can be searched without building a key. An AppKey
// brings its hash along; other texts are hashed the same way.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  std::size_t operator()(const std::string& s) const { return std::hash<std::string_view>{}(s); }
  std::size_t operator()(const char* s) const { return std::hash<std::string_view>{}(s); }
  std::size_t operator()(const AppKey& k) const { return k.hash(); }
};
struct KeyEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  bool operator()(const AppKey& a, const AppKey& b) const { return a == b; }
};

// One use of an app, [start, end) in milliseconds since 1970. A use whose
// end is not after its start is possible (a stored non-positive duration).
struct Use {
  AppKey key;
  double start = 0;
  double end = 0;
};

}  // namespace shared::stats
