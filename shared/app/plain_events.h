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

// The events of an answer in the plain form. When every start is in the
// kit's own form ("2024-03-05T21:00:00.123456+00:00", which its
// microseconds give back byte for byte), each event is kept as its start's
// microseconds, its length and the number of its app key, and the text is
// let go; otherwise the answer's text is kept whole with where each event's
// texts stand in it.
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
  // One event whose start is in the kit's form.
  struct KitEntry {
    std::int64_t t_us;  // the start, microseconds since 1970
    double d;
    std::uint32_t key;  // index in keys_
  };

  std::size_t size() const { return kit_form_ ? kit_entries_.size() : entries_.size(); }
  // The events as records, in the answer's order.
  std::vector<RawEvent> raw_events() const;
  // to_events of those records, made without them.
  std::vector<stats::Use> uses() const;
  // The bytes of the answer's text it keeps: none in the kit's form.
  std::size_t text_bytes() const { return text_.size(); }

 private:
  friend std::optional<DataResponse> read_plain_events_answer(std::string_view text, std::string* owner);
  std::string_view t(const Entry& e) const { return std::string_view(text_).substr(e.t_at, e.t_size); }
  std::string_view id(const Entry& e) const { return std::string_view(text_).substr(e.id_at, e.id_size); }
  std::string text_;
  std::vector<Entry> entries_;
  bool kit_form_ = false;
  std::vector<KitEntry> kit_entries_;
  std::vector<std::string> keys_;
};

// The kit's form of a start given as microseconds since 1970 (UTC):
// "2024-03-05T21:00:00.123456+00:00". Years outside 0000..9999 carry a sign
// and are written whole, as the kit writes them ("+10000-01-01T…",
// "-0001-12-31T…").
std::string kit_time_text(std::int64_t us);

// Reads {"now_ms": number, "result": {"kind": "events", "events": [raw
// events]}}, members in any order and white space anywhere JSON allows it,
// to the very answer the general reader reads from it. Nothing when the text
// is not in that plain form: keys that are unknown or given twice, escapes,
// bytes that are not UTF-8, control characters, a number the JSON reader
// would refuse or round to zero, a syntax fault, a text of 4 GiB or more.
// In the kit's form the events are made records of their own and the text
// of `owner`, when given (`text` must be all of it), is freed once read: an
// all-time answer is tens of megabytes. In any other plain form they stay in
// a copy of the text (EventsResult::plain), or in the text itself, taken
// from `owner` when given.
std::optional<DataResponse> read_plain_events_answer(std::string_view text, std::string* owner = nullptr);

}  // namespace shared::app
