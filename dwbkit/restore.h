// Restore of days downloaded from the cloud: the days before the cut-off
// that the history lacks are stored as restored intervals (source 1), never
// overlapping collected ones. Nothing is remembered between calls: a stored
// day has intervals, so the next request skips it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "collector/store.h"
#include "dwbkit/kit_ref.h"
#include "util/json.h"

namespace dwbkit::restore {

// One downloaded Day record.
struct DayIn {
  std::string device;  // the cloud device id
  std::string kind;    // "mac" or anything else (a phone)
  std::string day;     // "YYYY-MM-DD"
  std::string blob;    // base64 of the day blob
};

struct Params {
  double now_ms = 0;  // the caller's clock, milliseconds since 1970
  std::vector<DayIn> days;
};

// Reads {"now_ms": number, "days": [{"device","kind","day","blob"}, ...]}
// (all keys required, others ignored); on failure the reader's message.
std::expected<Params, std::string> parse_params(std::string_view text);

// Stores what it can in one batch of writes (KitState::write_store):
// {"error":"no store"} without a history store, {"error":"database is
// locked"} while another program holds the history's write lock (or the
// database's message when the batch fails: nothing of it stays), else the
// reply of restore_into.
util::json::Value restore(const Params& params, KitRef kit = {});

// {"intervals":0,"restored_days":0,"waiting":"no Mac records yet"} until
// this Mac has collected an interval; else {"errors":[...],"intervals":n,
// "later":n,"restored_days":n}, one "<device> <day>: <message>" per day that
// could not be read (a day text that is not a date), decoded or stored.
util::json::Value restore_into(collector::store::Store& store, const Params& params);

}  // namespace dwbkit::restore
