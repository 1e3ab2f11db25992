// The kit's C functions as the shell calls them, behind an interface, so
// that the shell's timing and its reading of the replies can be tested with
// a scripted kit. `DwbKitCalls` is the real one; each of its calls copies the
// kit's texts into the shell's own strings and hands them straight back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dwellbook::app {

// A reply of the request interface with the kit's null pointers kept as
// "none".
struct KitResponse {
  std::int32_t status = 0;
  std::optional<std::string> contentType;
  std::optional<std::string> body;
};

class KitCalls {
 public:
  virtual ~KitCalls() = default;
  // dwb_init: the first call; sets the data folder and store country once.
  virtual void init(const std::string& dataFolder, const std::string& country) = 0;
  // dwb_collect: one collect tick's report text; none when the kit gave none.
  virtual std::optional<std::string> collect() = 0;
  // dwb_request: a path with its query. Any thread.
  virtual KitResponse request(const std::string& pathAndQuery) = 0;
  // dwb_trim: lets the history database give memory back.
  virtual void trim() = 0;
};

// The kit of this process.
class DwbKitCalls final : public KitCalls {
 public:
  void init(const std::string& dataFolder, const std::string& country) override;
  std::optional<std::string> collect() override;
  KitResponse request(const std::string& pathAndQuery) override;
  void trim() override;
};

}  // namespace dwellbook::app
