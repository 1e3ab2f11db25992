// Reading the zone back: which of its records are Macs and which are days,
// which Mac id this machine may take over, and the texts of the restore
// request and reply that cross the kit's boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Dwellbook/cloud/cloud_database.h"

namespace dwellbook::cloud {

// The fields a restore reads, in the order it asks for them.
inline const std::vector<std::string> kRestoreKeys = {"device", "kind", "day", "blob", "blobAsset", "lastWriteAt",
                                                      "machine"};

// A Mac's Device record.
struct MacEntry {
  std::string device;
  double lastWriteAt = -std::numeric_limits<double>::infinity();  // the distant past when the record has none
  std::string machine;                                             // the writer's machine identity; empty if none
};

// A Day record, ready for the kit.
struct DayEntry {
  std::string device;
  std::string kind;
  std::string day;
  std::string blobBase64;
};

struct ZoneContents {
  std::vector<MacEntry> macs;
  std::vector<DayEntry> days;
  // Records that could not be taken, each as its name (a JSON string: names
  // come from other machines) and why, for the log.
  std::vector<std::string> skipped;
  std::size_t skippedDays = 0;  // those of them that are days
};

// Adds a changed record to the lists: a "Device" of kind "mac" with its
// "device" text to the Macs; a "Day" with "device", "kind" and "day" texts
// and its "blob" bytes, else the contents of its "blobAsset", to the days.
// Other devices and record types are left alone; a record that could not be
// read (a day when its name says so), a Day without what it needs, and a Mac
// or a Day whose device id is too long to name records (deviceIdTooLong) are
// skipped, with why.
void addRecord(const ChangedRecord& changed, ZoneContents& contents);

// Why records this machine would make of device id `device` could not be
// saved, if so: its Device record ("device_<id>") and its days
// ("day_<id>_<YYYY-MM-DD>", the longest a day whose blob travels as an
// asset) each take file names of the zone, and one longer than
// recordfile::kMaxFileNameBytes cannot be made. Such an id is refused on
// restore: once in the history, its records would fail every round.
std::optional<std::string> deviceIdTooLong(std::string_view device);

// The Mac id this machine may take over: the device of the most recently
// written Mac record that carries `machineIdentity` (on equal dates the one
// met first). Records of other machines never count, so two Macs sharing one
// zone never write under one id; none without a match or an identity.
std::optional<std::string> adoptableMacId(const std::vector<MacEntry>& macs, std::string_view machineIdentity);

// {"now_ms":<ms>,"days":[{"device","kind","day","blob"},...]}.
std::string restoreRequest(double nowMs, const std::vector<DayEntry>& days);

// What the writer reads of the kit's restore reply.
struct RestoreOutcome {
  bool finished = false;  // neither "waiting" nor "error": the zone need not be read again
  std::int64_t restoredDays = 0;
  std::int64_t later = 0;
  std::vector<std::string> errors = {};  // "<device> <day>: <why>" of each day the kit could not store
};

// Reads the reply: none (no text) counts as {"error":"no answer"}; text that
// is not a JSON object as an empty, finished reply.
RestoreOutcome readRestoreReply(const std::optional<std::string>& reply);

}  // namespace dwellbook::cloud
