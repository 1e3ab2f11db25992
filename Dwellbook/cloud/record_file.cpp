/*
 * Turns records into the text of their files and back, and record names into file names and back.
 * encode escapes each byte outside ASCII letters, digits, "_" and "-" as %XX in uppercase hex.
 * decode accepts only what encode could have written, so each file name maps to at most one record
 * name. fieldValue writes each field as a one-key object naming its kind, and readField reads it
 * back. read keeps a record whose fields fail, drops those fields, and notes them in leftOut when
 * given.
 */
#include "Dwellbook/cloud/record_file.h"

#include <algorithm>
#include <cmath>

#include "util/atomic_file.h"
#include "util/base64.h"
#include "util/json.h"

namespace dwellbook::cloud::recordfile {
namespace {

using util::json::Object;
using util::json::Value;

constexpr std::string_view kJson = ".json";
constexpr std::string_view kAsset = ".asset";
constexpr char kHex[] = "0123456789ABCDEF";

bool plain(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (plain(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // c >> 4 and c & 15 pick the two hex digits, so '.' (0x2E) becomes "%2E". This keeps dots
      // and slashes out of encoded names.
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

int hexValue(char c) {
  // Only uppercase hex digits count, matching encode, so "%2f" is refused.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The inverse of encode(); none for text encode() cannot have written.
std::optional<std::string> decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (plain(c)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // A '%' needs two more characters. In "%4" the index i + 2 equals the size, so decoding fails.
    if (c != '%' || i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    const unsigned char byte = static_cast<unsigned char>(hi * 16 + lo);
    // Accepting an escaped plain byte would let "%41" and "A" name the same record. Refusing it
    // keeps names and files one to one.
    if (plain(byte)) return std::nullopt;  // encode() never escapes these
    out.push_back(static_cast<char>(byte));
    i += 2;
  }
  return out;
}

Value fieldValue(const FieldValue& value) {
  struct Visit {
    Value operator()(const std::string& s) const { return Object{{"text", s}}; }
    Value operator()(std::int64_t i) const { return Object{{"int", i}}; }
    Value operator()(const Date& d) const { return Object{{"date", d.secondsSince1970}}; }
    Value operator()(const Bytes& b) const { return Object{{"bytes", util::base64_encode(b.data)}}; }
    // Only the file's name is stored. read joins it onto the zone's folder, so /elsewhere/tmp/x
    // comes back as zoneDir/x.
    Value operator()(const Asset& a) const { return Object{{"asset", a.file.filename().string()}}; }
  };
  return std::visit(Visit{}, value);
}

// A plain file name: no separator, not "." or "..", not empty.
bool plainFileName(const std::string& name) {
  // The NUL check matters because the name is later used as a C path, where a NUL would cut it
  // short.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// A field's value, or why it cannot be read.
std::expected<FieldValue, std::string> readField(const Value& v, const std::filesystem::path& zoneDir) {
  // A value must be an object with exactly one key, so {"text":"a","int":1} and a bare string both
  // fail.
  if (!v.is_object() || v.as_object().size() != 1) return std::unexpected(std::string("not a field value"));
  const auto& [kind, inner] = *v.as_object().begin();
  if (kind == "text" && inner.is_string()) return FieldValue(inner.as_string());
  if (kind == "int") {
    // as_int64 decides what counts as an int; 1.5 and 1e300 do not pass it.
    if (auto i = inner.as_int64()) return FieldValue(*i);
    return std::unexpected(std::string("not a 64-bit integer"));
  }
  // A date must be a finite number; an infinity or NaN falls through to the unknown-kind message.
  if (kind == "date" && inner.is_number() && std::isfinite(inner.as_double())) return FieldValue(Date{inner.as_double()});
  if (kind == "bytes" && inner.is_string()) {
    auto bytes = util::base64_decode(inner.as_string());
    if (!bytes) return std::unexpected(std::string("not base64"));
    return FieldValue(Bytes{std::move(*bytes)});
  }
  if (kind == "asset" && inner.is_string()) {
    // Empty names, ".", ".." and names holding a separator are refused, so an asset path stays
    // directly inside zoneDir.
    if (!plainFileName(inner.as_string())) {
      return std::unexpected("asset " + util::json::write(Value(inner.as_string())) + " is no file of the zone");
    }
    return FieldValue(Asset{zoneDir / inner.as_string()});
  }
  // Also reached by a known kind with the wrong inner type, such as "text" holding a number.
  return std::unexpected("a value of kind " + util::json::write(Value(kind)) + " this version cannot read");
}

}  // namespace

std::string fileName(std::string_view recordName) { return encode(recordName) + std::string(kJson); }

std::optional<std::string> recordName(std::string_view fileName) {
  // The name must be longer than ".json", so ".json" alone, the file of an empty record name,
  // gives none.
  if (fileName.size() <= kJson.size() || !fileName.ends_with(kJson)) return std::nullopt;
  return decode(fileName.substr(0, fileName.size() - kJson.size()));
}

std::string assetPrefix(std::string_view recordName) { return encode(recordName) + "."; }

std::string assetFileName(std::string_view recordName, std::string_view field) {
  return assetPrefix(recordName) + encode(field) + std::string(kAsset);
}

std::size_t longestFileName(std::string_view recordName, std::string_view assetField) {
  // For record "a" with field "icon", "a.json" is 6 bytes and "a.icon.asset" is 12. The result is
  // 12 plus the temporary suffix.
  std::size_t longest = fileName(recordName).size();
  if (!assetField.empty()) longest = std::max(longest, assetFileName(recordName, assetField).size());
  return longest + util::kTemporarySuffixBytes;
}

std::string write(const Record& record) {
  Object fields;
  for (const auto& [name, value] : record.fields) fields.emplace(name, fieldValue(value));
  // "v":1 is written, but read does not check it.
  return util::json::write(Object{{"fields", std::move(fields)}, {"name", record.name}, {"type", record.type}, {"v", 1}});
}

std::expected<Record, std::string> read(std::string_view text, const std::filesystem::path& zoneDir,
                                        std::vector<LeftOut>* leftOut) {
  auto parsed = util::json::parse(text);
  if (!parsed) return std::unexpected("not a record: " + parsed.error().message());
  const Value* type = parsed->find("type");
  const Value* name = parsed->find("name");
  const Value* fields = parsed->find("fields");
  if (type == nullptr || !type->is_string() || name == nullptr || !name->is_string() || fields == nullptr ||
      !fields->is_object()) {
    // Any of the three keys missing or of the wrong type fails the whole file, unlike a bad field.
    return std::unexpected(std::string("not a record: type, name or fields missing"));
  }
  Record record{type->as_string(), name->as_string(), {}};
  for (const auto& [key, value] : fields->as_object()) {
    auto field = readField(value, zoneDir);
    if (field) {
      record.fields.emplace(key, std::move(*field));
    } else if (leftOut != nullptr) {
      leftOut->push_back({key, std::move(field.error())});
    }
  }
  return record;
}

}  // namespace dwellbook::cloud::recordfile
