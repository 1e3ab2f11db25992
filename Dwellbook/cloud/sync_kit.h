// The history kit's half of cloud sync as the writer reaches it: the outbox
// page, its acknowledgement, the outbox reset and the restore of downloaded
// days. Each call blocks while the kit's database is busy, so the writer makes
// them off the main thread, one at a time.
#pragma once

#include <expected>
#include <optional>
#include <string>

namespace dwellbook::cloud {

class SyncKit {
 public:
  virtual ~SyncKit() = default;
  // The page reply for a page request; none when the kit gave no text.
  virtual std::optional<std::string> outboxPending(const std::string& request) = 0;
  // Stores an acknowledgement, every pair or none; else why not (a text that
  // does not decode, no history, the database's message: "database is
  // locked" while another program holds the history's write lock).
  virtual std::expected<void, std::string> outboxSent(const std::string& acknowledgement) = 0;
  // Makes every record due again; true on success.
  virtual bool outboxReset() = 0;
  // The restore reply for a restore request; none when the kit gave no text.
  virtual std::optional<std::string> restoreDays(const std::string& request) = 0;
};

// The kit of this process, through its C functions (dwb_init must have run).
class DwbSyncKit final : public SyncKit {
 public:
  std::optional<std::string> outboxPending(const std::string& request) override;
  std::expected<void, std::string> outboxSent(const std::string& acknowledgement) override;
  bool outboxReset() override;
  std::optional<std::string> restoreDays(const std::string& request) override;
};

}  // namespace dwellbook::cloud
