/*
 * Implements the lenient lookups: member() falls back to a shared null value, and text(), list()
 * and json_text() build on it. Each returned reference points either into `object` or to one of
 * the fallbacks below, so callers can chain lookups without checking for absence.
 */
#include "dwbkit/mcp/members.h"

namespace dwbkit::mcp::members {
namespace {

// The fallbacks handed out by reference; as namespace-scope constants they outlive every call that
// returns them.
const util::json::Value kMissing;
const std::string kEmptyText;
const util::json::Array kNoEntries;

}  // namespace

const util::json::Value& member(const util::json::Value& object, std::string_view key) {
  const util::json::Value* v = object.find(key);
  return v ? *v : kMissing;
}

const std::string& text(const util::json::Value& object, std::string_view key) {
  const util::json::Value& v = member(object, key);
  return v.is_string() ? v.as_string() : kEmptyText;
}

const util::json::Array& list(const util::json::Value& object, std::string_view key) {
  const util::json::Value& v = member(object, key);
  return v.is_array() ? v.as_array() : kNoEntries;
}

std::string json_text(const util::json::Value& object, std::string_view key) {
  return util::json::write(member(object, key));
}

}  // namespace dwbkit::mcp::members
