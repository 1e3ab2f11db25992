// One field list per view-model record. Each record type declares, beside
// itself, the JSON key and the member of each of its fields in declaration
// order:
//
//   constexpr auto fieldsOf(std::type_identity<Tick>) {
//     return std::tuple{field("v", &Tick::v), field("label", &Tick::label), field("note", &Tick::note)};
//   }
//
// The strict reader (decode.h) and the tests walk that one list, so a field
// added to a record cannot be missed by either. A member's C++ type says its
// kind: std::optional<...> is an optional field, anything else required.
#pragma once

#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace panel::model {

template <class Record, class Member>
struct Field {
  std::string_view name;  // the JSON key, lower camel case
  Member Record::*member;
  using RecordType = Record;
  using MemberType = Member;
};

template <class Record, class Member>
constexpr Field<Record, Member> field(std::string_view name, Member Record::*member) {
  return {name, member};
}

// A record type: one with a field list found by argument-dependent lookup.
template <class T>
concept Described = requires { fieldsOf(std::type_identity<T>{}); };

// Whether a member is optional, and the type it holds either way.
template <class T>
struct IsOptional : std::false_type {
  using type = T;
};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
  using type = T;
};
template <class T>
inline constexpr bool kIsOptional = IsOptional<T>::value;

// Calls `f(field)` for each field of record type T, in declaration order.
template <Described T, class F>
constexpr void forEachField(F&& f) {
  std::apply([&](const auto&... fields) { (f(fields), ...); }, fieldsOf(std::type_identity<T>{}));
}

}  // namespace panel::model
