/*
 * Turns records read back from the zone into Mac and Day lists, checks device ids against the
 * zone's file-name limit, picks the Mac id this machine may adopt, and writes and reads the JSON
 * texts of a restore. addRecord is fed one ChangedRecord at a time and appends to a shared
 * ZoneContents. The days it collects, blobs already in base64, are what restoreRequest writes.
 * readRestoreReply turns the kit's answer into a RestoreOutcome.
 */
#include "Dwellbook/cloud/zone_restore.h"

#include <algorithm>

#include "Dwellbook/cloud/record_file.h"
#include "util/base64.h"
#include "util/json.h"

namespace dwellbook::cloud {
namespace {

// Null both when the field is missing and when it holds another type than a string, so callers
// treat the two alike.
const std::string* text(const Record& record, std::string_view field) {
  auto it = record.fields.find(field);
  return it == record.fields.end() ? nullptr : std::get_if<std::string>(&it->second);
}

// The same lookup for any field type, such as Bytes, Asset or Date.
template <class T>
const T* fieldAs(const Record& record, std::string_view field) {
  auto it = record.fields.find(field);
  return it == record.fields.end() ? nullptr : std::get_if<T>(&it->second);
}

// The day's blob, or why there is none.
std::expected<std::string, std::string> blobOf(const ChangedRecord& changed) {
  // Only called for a record that was read, so the dereference holds.
  const Record& record = *changed.record;
  // Inline bytes win over an asset. For an asset the contents come from changed.assets, which may
  // lack the key or hold a read error.
  if (const Bytes* bytes = fieldAs<Bytes>(record, "blob")) return bytes->data;
  if (fieldAs<Asset>(record, "blobAsset") != nullptr) {
    auto read = changed.assets.find("blobAsset");
    if (read == changed.assets.end()) return std::unexpected(std::string("blobAsset: not read"));
    if (!read->second) return std::unexpected("blobAsset: " + read->second.error());
    return *read->second;
  }
  // With neither, the leftOut notes follow: notes a and b give "no blob; a; b".
  std::string why = "no blob";
  for (const std::string& note : changed.leftOut) why += "; " + note;
  return std::unexpected(std::move(why));
}

// JSON quoting escapes names from other machines, so quotes or control characters in a name stay
// inside one token of the log.
std::string quoted(const std::string& text) { return util::json::write(util::json::Value(text)); }

std::int64_t integerOr0(const util::json::Value* v) {
  if (v == nullptr) return 0;
  // A missing field, or a value as_int64 cannot give, yields 0.
  return v->as_int64().value_or(0);
}

}  // namespace

void addRecord(const ChangedRecord& changed, ZoneContents& contents) {
  // skip logs the quoted name and reason, counting a day only when told it is one. It returns
  // void, so `return skip(...)` ends addRecord.
  auto skip = [&](bool day, const std::string& why) {
    contents.skipped.push_back(quoted(changed.name) + ": " + why);
    if (day) ++contents.skippedDays;
  };
  // An unread record has no type, so the "day_" prefix of its name decides whether it counts as a
  // day.
  if (!changed.record) return skip(changed.name.starts_with("day_"), changed.record.error().description);
  const Record& record = *changed.record;
  if (record.type == "Device") {
    const std::string* kind = text(record, "kind");
    const std::string* device = text(record, "device");
    // Non-mac devices and Macs without a device text are dropped silently, not listed as skipped.
    if (kind == nullptr || *kind != "mac" || device == nullptr) return;
    if (auto why = deviceIdTooLong(*device)) return skip(false, *why);
    // Starts at the distant past, so a record without lastWriteAt loses to any dated one in
    // adoptableMacId.
    MacEntry mac{*device, -std::numeric_limits<double>::infinity(), {}};
    if (const Date* written = fieldAs<Date>(record, "lastWriteAt")) mac.lastWriteAt = written->secondsSince1970;
    if (const std::string* machine = text(record, "machine")) mac.machine = *machine;
    contents.macs.push_back(std::move(mac));
  } else if (record.type == "Day") {
    const std::string* device = text(record, "device");
    const std::string* kind = text(record, "kind");
    const std::string* day = text(record, "day");
    if (device == nullptr || kind == nullptr || day == nullptr) return skip(true, "device, kind or day missing");
    if (auto why = deviceIdTooLong(*device)) return skip(true, *why);
    auto blob = blobOf(changed);
    if (!blob) return skip(true, blob.error());
    // The raw blob is encoded to base64 for the request text. Types other than Device and Day fall
    // through untouched.
    contents.days.push_back({*device, *kind, *day, util::base64_encode(*blob)});
  }
}

std::optional<std::string> deviceIdTooLong(std::string_view device) {
  const std::string id(device);
  // Takes the larger of the Device record's longest file name and the longest Day's, one whose
  // blob is an asset. The placeholder date has the length of any YYYY-MM-DD, so the result holds
  // for every day.
  const std::size_t longest = std::max(recordfile::longestFileName("device_" + id),
                                       recordfile::longestFileName("day_" + id + "_0000-00-00", "blobAsset"));
  if (longest <= recordfile::kMaxFileNameBytes) return std::nullopt;
  return "a device id of " + std::to_string(device.size()) + " bytes makes record file names of " +
         std::to_string(longest) + " bytes (at most " + std::to_string(recordfile::kMaxFileNameBytes) + ")";
}

std::optional<std::string> adoptableMacId(const std::vector<MacEntry>& macs, std::string_view machineIdentity) {
  // An empty identity adopts nothing, even if some records carry an empty machine.
  if (machineIdentity.empty()) return std::nullopt;
  const MacEntry* kept = nullptr;
  for (const MacEntry& mac : macs) {
    if (mac.machine != machineIdentity) continue;
    // Strict > keeps the first of equal dates: two matches both at -infinity give the first one
    // met.
    if (kept == nullptr || mac.lastWriteAt > kept->lastWriteAt) kept = &mac;
  }
  if (kept == nullptr) return std::nullopt;
  return kept->device;
}

std::string restoreRequest(double nowMs, const std::vector<DayEntry>& days) {
  util::json::Writer w;
  // now_ms is written as a double. Days keep the order given, their blobs already in base64.
  w.begin_object().key("now_ms").value(nowMs).key("days").begin_array();
  for (const DayEntry& d : days) {
    w.begin_object().key("device").value(d.device).key("kind").value(d.kind).key("day").value(d.day);
    w.key("blob").value(d.blobBase64).end_object();
  }
  return w.end_array().end_object().take();
}

RestoreOutcome readRestoreReply(const std::optional<std::string>& reply) {
  // No reply is not finished, with zero counts. Text that does not parse, or is no object, is
  // finished with nothing restored.
  if (!reply) return RestoreOutcome{false, 0, 0};
  auto parsed = util::json::parse(*reply);
  if (!parsed || !parsed->is_object()) return RestoreOutcome{true, 0, 0};
  RestoreOutcome out;
  // Only the presence of "waiting" or "error" counts, not their values:
  // {"restored_days":3,"later":1} is finished with 3 and 1.
  out.finished = parsed->find("waiting") == nullptr && parsed->find("error") == nullptr;
  out.restoredDays = integerOr0(parsed->find("restored_days"));
  out.later = integerOr0(parsed->find("later"));
  if (const util::json::Value* errors = parsed->find("errors"); errors != nullptr && errors->is_array()) {
    for (const util::json::Value& error : errors->as_array()) {
      // A non-string entry is kept as its JSON text.
      out.errors.push_back(error.is_string() ? error.as_string() : util::json::write(error));
    }
  }
  return out;
}

}  // namespace dwellbook::cloud
