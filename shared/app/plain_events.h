// Raw events straight from their text. The answer to a Data "events"
// request is by far the largest text the core reads (all time on a few years
// of history: tens of megabytes of {"d","id","t"} objects); read through a
// parse tree it costs a small allocation per key and value.
//
// The reader accepts only a plain form and gives up on anything else, so
// that the caller takes its general road for that text and gets its usual
// result or fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/app/effect_output.h"
#include "shared/app/raw_event.h"
#include "shared/stats/use.h"

namespace shared::app {

// The events of an answer in the plain form: the answer's text, kept whole,
// and where each event's texts stand in it.
class PlainEvents {
 public:
  // Where one event's fields stand.
  struct Entry {
    std::uint32_t t_at;  // byte offsets and sizes in the text
    std::uint32_t t_size;
    std::uint32_t id_at;
    std::uint32_t id_size;
    double d;
  };

  std::size_t size() const { return entries_.size(); }
  // The events as records, in the answer's order.
  std::vector<RawEvent> raw_events() const;
  // to_events of those records, made without them.
  std::vector<stats::Use> uses() const;

 private:
  friend std::optional<DataResponse> read_plain_events_answer(std::string_view text, std::string* owner);
  std::string_view t(const Entry& e) const { return std::string_view(text_).substr(e.t_at, e.t_size); }
  std::string_view id(const Entry& e) const { return std::string_view(text_).substr(e.id_at, e.id_size); }
  std::string text_;
  std::vector<Entry> entries_;
};

// Reads {"now_ms": number, "result": {"kind": "events", "events": [raw
// events]}}, members in any order and white space anywhere JSON allows it,
// to the very answer the general reader reads from it. Nothing when the text
// is not in that plain form: keys that are unknown or given twice, escapes,
// bytes that are not UTF-8, control characters, a number the JSON reader
// would refuse or round to zero, a syntax fault, a text of 4 GiB or more.
// The events stay in a copy of the text (EventsResult::plain), or in the
// text itself, taken from `owner` when given (`text` must be all of it):
// an all-time answer is tens of megabytes.
std::optional<DataResponse> read_plain_events_answer(std::string_view text, std::string* owner = nullptr);

}  // namespace shared::app
