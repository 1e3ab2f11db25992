#include "Dwellbook/cloud/zone_restore.h"

#include "util/atomic_file.h"
#include "util/base64.h"
#include "util/json.h"

namespace dwellbook::cloud {
namespace {

const std::string* text(const Record& record, std::string_view field) {
  auto it = record.fields.find(field);
  return it == record.fields.end() ? nullptr : std::get_if<std::string>(&it->second);
}

template <class T>
const T* fieldAs(const Record& record, std::string_view field) {
  auto it = record.fields.find(field);
  return it == record.fields.end() ? nullptr : std::get_if<T>(&it->second);
}

std::optional<std::string> blobOf(const Record& record) {
  if (const Bytes* bytes = fieldAs<Bytes>(record, "blob")) return bytes->data;
  if (const Asset* asset = fieldAs<Asset>(record, "blobAsset")) {
    auto read = util::read_file(asset->file);
    if (read) return std::move(*read);
  }
  return std::nullopt;
}

std::int64_t integerOr0(const util::json::Value* v) {
  if (v == nullptr) return 0;
  return v->as_int64().value_or(0);
}

}  // namespace

void addRecord(const Record& record, ZoneContents& contents) {
  if (record.type == "Device") {
    const std::string* kind = text(record, "kind");
    const std::string* device = text(record, "device");
    if (kind == nullptr || *kind != "mac" || device == nullptr) return;
    MacEntry mac{*device, -std::numeric_limits<double>::infinity(), {}};
    if (const Date* written = fieldAs<Date>(record, "lastWriteAt")) mac.lastWriteAt = written->secondsSince1970;
    if (const std::string* machine = text(record, "machine")) mac.machine = *machine;
    contents.macs.push_back(std::move(mac));
  } else if (record.type == "Day") {
    const std::string* device = text(record, "device");
    const std::string* kind = text(record, "kind");
    const std::string* day = text(record, "day");
    if (device == nullptr || kind == nullptr || day == nullptr) return;
    auto blob = blobOf(record);
    if (!blob) return;
    contents.days.push_back({*device, *kind, *day, util::base64_encode(*blob)});
  }
}

std::optional<std::string> adoptableMacId(const std::vector<MacEntry>& macs, std::string_view machineIdentity) {
  if (machineIdentity.empty()) return std::nullopt;
  const MacEntry* kept = nullptr;
  for (const MacEntry& mac : macs) {
    if (mac.machine != machineIdentity) continue;
    if (kept == nullptr || mac.lastWriteAt > kept->lastWriteAt) kept = &mac;
  }
  if (kept == nullptr) return std::nullopt;
  return kept->device;
}

std::string restoreRequest(double nowMs, const std::vector<DayEntry>& days) {
  util::json::Writer w;
  w.begin_object().key("now_ms").value(nowMs).key("days").begin_array();
  for (const DayEntry& d : days) {
    w.begin_object().key("device").value(d.device).key("kind").value(d.kind).key("day").value(d.day);
    w.key("blob").value(d.blobBase64).end_object();
  }
  return w.end_array().end_object().take();
}

RestoreOutcome readRestoreReply(const std::optional<std::string>& reply) {
  if (!reply) return RestoreOutcome{false, 0, 0};
  auto parsed = util::json::parse(*reply);
  if (!parsed || !parsed->is_object()) return RestoreOutcome{true, 0, 0};
  RestoreOutcome out;
  out.finished = parsed->find("waiting") == nullptr && parsed->find("error") == nullptr;
  out.restoredDays = integerOr0(parsed->find("restored_days"));
  out.later = integerOr0(parsed->find("later"));
  return out;
}

}  // namespace dwellbook::cloud
