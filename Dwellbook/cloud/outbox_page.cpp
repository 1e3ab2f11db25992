/*
 * Builds and reads the JSON texts exchanged with the kit for uploads. pageRequest writes the
 * request, and decodePage turns the kit's reply into a Page of Pending records through readPending
 * and liteValue. acknowledgement writes back the name and hash of each saved record. A single
 * failing read ends the decoding of the whole page with a message prefixed "outbox page: ", except
 * that a string "error" from the kit is passed on as it stands.
 */
#include "Dwellbook/cloud/outbox_page.h"

#include "shared/app/json_read.h"
#include "util/json.h"

namespace dwellbook::cloud {
namespace {

namespace jr = shared::app::json_read;
using util::json::Value;

jr::Result<LiteValue> liteValue(const Value& v) {
  if (v.is_null()) return LiteValue(nullptr);
  if (v.is_bool()) return LiteValue(v.as_bool());
  // Every number, whole or not, becomes a double, so 86400000 reads back as 86400000.0.
  if (v.is_number()) return LiteValue(v.as_double());
  if (v.is_string()) return LiteValue(v.as_string());
  return std::unexpected(jr::invalid_type(v, "a null, boolean, number or string"));
}

jr::Result<Pending> readPending(const Value& v) {
  // Keys outside kFields are skipped. "self" is optional and counts as false when absent.
  static constexpr std::string_view kFields[] = {"type", "name", "hash", "self", "fields"};
  jr::Record record;
  DWB_READ(record, jr::Record::open(v, kFields, "struct Pending"));
  Pending pending;
  DWB_READ(pending.type, record.required("type", jr::string));
  DWB_READ(pending.name, record.required("name", jr::string));
  DWB_READ(pending.hash, record.required("hash", jr::i64));
  std::optional<bool> self;
  DWB_READ(self, record.optional("self", jr::boolean));
  pending.isSelf = self.value_or(false);
  // "fields" is read by hand because its values are LiteValues; a missing or non-object value
  // fails with the same kind of message as the other required keys.
  const Value* fields = record.find("fields");
  if (fields == nullptr) return std::unexpected(jr::Record::missing("fields"));
  if (!fields->is_object()) return std::unexpected(jr::invalid_type(*fields, "a map"));
  for (const auto& [key, value] : fields->as_object()) {
    LiteValue lite;
    DWB_READ(lite, liteValue(value));
    pending.fields.emplace(key, std::move(lite));
  }
  return pending;
}

}  // namespace

std::string pageRequest(std::string_view macId, bool forceSelf, const std::set<std::string>* held,
                        std::size_t limit) {
  util::json::Writer w;
  // Keys are written in this order, so the compact text is fixed. The id goes through the writer
  // as a JSON string, whatever quotes or backslashes it holds.
  w.begin_object().key("mac_id").value(macId).key("limit").value(limit);
  w.key("force_self").value(forceSelf);
  // A null pointer leaves out "held", while an empty set writes "held":[]. Names come out in the
  // set's sorted order.
  if (held != nullptr) {
    w.key("held").begin_array();
    for (const std::string& name : *held) w.value(name);
    w.end_array();
  }
  return w.end_object().take();
}

std::expected<Page, std::string> decodePage(std::string_view reply) {
  static constexpr std::string_view kFields[] = {"records", "more"};
  auto parsed = jr::parse(reply);
  if (!parsed) return std::unexpected("outbox page: " + parsed.error());
  // "error" is checked first, so a reply carrying it fails even when "records" and "more" are also
  // present. An error that is not a string is written back as JSON after the prefix.
  if (const Value* error = parsed->find("error")) {
    return std::unexpected(error->is_string() ? error->as_string() : "outbox page: " + util::json::write(*error));
  }
  jr::Record record;
  auto opened = jr::Record::open(*parsed, kFields, "struct Page");
  // A reply that open() accepts but that is not an object, such as [[],false], still fails, with
  // the message invalid_type builds for "struct Page".
  if (!opened || !parsed->is_object()) {
    return std::unexpected("outbox page: " + (opened ? jr::invalid_type(*parsed, "struct Page") : opened.error()));
  }
  record = *opened;
  Page page;
  auto more = record.required("more", jr::boolean);
  if (!more) return std::unexpected("outbox page: " + more.error());
  page.more = *more;
  const Value* records = record.find("records");
  if (records == nullptr) return std::unexpected("outbox page: " + jr::Record::missing("records"));
  if (!records->is_array()) return std::unexpected("outbox page: " + jr::invalid_type(*records, "a sequence"));
  page.records.reserve(records->as_array().size());
  // One bad record fails the whole page; no partial page is returned.
  for (const Value& item : records->as_array()) {
    auto pending = readPending(item);
    if (!pending) return std::unexpected("outbox page: " + pending.error());
    page.records.push_back(std::move(*pending));
  }
  return page;
}

std::string acknowledgement(std::span<const Pending> saved) {
  util::json::Writer w;
  w.begin_array();
  // The hash is cast to long long for the writer. Records keep the span's order, and an empty span
  // gives "[]".
  for (const Pending& p : saved) w.begin_object().key("name").value(p.name).key("hash").value(static_cast<long long>(p.hash)).end_object();
  return w.end_array().take();
}

}  // namespace dwellbook::cloud
