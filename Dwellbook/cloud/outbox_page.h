// The texts that cross the kit's boundary on upload: the page request, the
// page of due records the kit answers, and the acknowledgement of the records
// the cloud saved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dwellbook::cloud {

// One field value as the kit offers it: null, a flag, a number or a text.
using LiteValue = std::variant<std::nullptr_t, bool, double, std::string>;

// One due record.
struct Pending {
  std::string type;  // "Device", "Day", "App", "Overrides"
  std::string name;
  std::int64_t hash = 0;  // handed back unchanged in the acknowledgement
  bool isSelf = false;    // this Mac's own Device record
  std::map<std::string, LiteValue, std::less<>> fields;
  friend bool operator==(const Pending&, const Pending&) = default;
};

struct Page {
  std::vector<Pending> records;
  bool more = false;  // the kit holds further due records
};

// Records per page the writer asks for.
inline constexpr int kPageLimit = 100;

// {"mac_id":<id as a JSON string>,"limit":<limit>,"force_self":<bool>},
// compact, and with `held` (the records the cloud holds whole, in any order)
// also "held":[<names>]: a record already sent that the cloud no longer holds
// whole is then due again.
std::string pageRequest(std::string_view macId, bool forceSelf, const std::set<std::string>* held = nullptr,
                        std::size_t limit = kPageLimit);

// Reads the kit's page reply. A reply that carries "error", is not JSON, or
// lacks "records" or "more" (or any record its "type", "name", "hash" or
// "fields") is a failure whose message says why; the kit's own "error" text
// is the message as it stands. Keys it does not know are skipped.
std::expected<Page, std::string> decodePage(std::string_view reply);

// [{"name":<name>,"hash":<hash>},...] of the saved records, compact, in
// order; "[]" for none.
std::string acknowledgement(std::span<const Pending> saved);

}  // namespace dwellbook::cloud
