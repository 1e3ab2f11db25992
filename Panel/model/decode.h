// The strict reader of the view model: one set of rules for every record.
//
// - A record is a JSON object; its keys are its field names, compared
//   exactly. Keys the panel does not know are ignored, at every level.
// - A required field must be present, not null, and of its kind; a JSONValue
//   field must be present but may be null.
// - An optional field may be absent or null (both give none); a value that is
//   present must be of the field's kind, else the read fails.
// - Kinds: QString takes a string; double any number; qint64 a number with a
//   whole value that fits 64 bits; bool only true or false; QList an array of
//   elements of the element kind; a record an object.
// - No defaults and no checks between fields. The first fault fails the whole
//   read and names the path of the value: "dash.list.rows[3].icon.letter:
//   missing required key".
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Panel/model/fields.h"
#include "Panel/model/json_value.h"
#include "util/json.h"

namespace panel::model {

struct DecodeError {
  QString message;  // "<path>: <what is wrong>"
};

namespace decode_detail {

// The path of the value being read, kept as borrowed keys and indices and
// turned into text only when something fails.
class Reader {
 public:
  void enter(std::string_view key) { path_.emplace_back(key); }
  void enter(std::size_t index) { path_.emplace_back(index); }
  void leave() { path_.pop_back(); }

  // Records the fault at the current path; always returns false.
  bool fail(std::string_view what);
  bool wrongKind(std::string_view expected, const util::json::Value& found);

  DecodeError error() const { return error_; }

 private:
  std::vector<std::variant<std::string_view, std::size_t>> path_;
  DecodeError error_;
};

bool read(const util::json::Value& v, QString& out, Reader& r);
bool read(const util::json::Value& v, double& out, Reader& r);
bool read(const util::json::Value& v, qint64& out, Reader& r);
bool read(const util::json::Value& v, bool& out, Reader& r);
bool read(const util::json::Value& v, JSONValue& out, Reader& r);
template <class T>
bool read(const util::json::Value& v, QList<T>& out, Reader& r);
template <Described T>
bool read(const util::json::Value& v, T& out, Reader& r);

template <class T>
bool read(const util::json::Value& v, QList<T>& out, Reader& r) {
  if (!v.is_array()) return r.wrongKind("a list", v);
  const util::json::Array& items = v.as_array();
  out.clear();
  out.reserve(static_cast<qsizetype>(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) {
    r.enter(i);
    T item{};
    if (!read(items[i], item, r)) return false;
    r.leave();
    out.push_back(std::move(item));
  }
  return true;
}

template <class Record, class Member>
bool readField(const util::json::Object& object, Record& record, const Field<Record, Member>& f, Reader& r) {
  auto it = object.find(f.name);
  const util::json::Value* v = it == object.end() ? nullptr : &it->second;
  Member& target = record.*f.member;
  r.enter(f.name);
  if constexpr (kIsOptional<Member>) {
    if (v == nullptr || v->is_null()) {
      target.reset();
    } else {
      typename Member::value_type value{};
      if (!read(*v, value, r)) return false;
      target = std::move(value);
    }
  } else {
    if (v == nullptr) return r.fail("missing required key");
    if (v->is_null() && !std::is_same_v<Member, JSONValue>) return r.fail("null for a required value");
    if (!read(*v, target, r)) return false;
  }
  r.leave();
  return true;
}

template <Described T>
bool read(const util::json::Value& v, T& out, Reader& r) {
  if (!v.is_object()) return r.wrongKind("an object", v);
  const util::json::Object& object = v.as_object();
  bool ok = true;
  forEachField<T>([&](const auto& f) { ok = ok && readField(object, out, f, r); });
  return ok;
}

}  // namespace decode_detail

// Reads one record of type T (and everything under it) from a parsed value;
// the whole value or the first fault, never part of a value.
template <Described T>
std::expected<T, DecodeError> decode(const util::json::Value& v) {
  decode_detail::Reader r;
  T out{};
  if (!decode_detail::read(v, out, r)) return std::unexpected(r.error());
  return out;
}

// Parses `text` as one JSON document, then reads T from it; a text that is
// not JSON fails with the parser's message.
template <Described T>
std::expected<T, DecodeError> decode(std::string_view text) {
  auto parsed = util::json::parse(text);
  if (!parsed) return std::unexpected(DecodeError{QString::fromStdString(parsed.error().message())});
  return decode<T>(*parsed);
}

}  // namespace panel::model
