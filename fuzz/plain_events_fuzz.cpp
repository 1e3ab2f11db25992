// fuzz-sources: shared/app/plain_events.cpp shared/app/written_events.cpp shared/app/effect_output.cpp shared/app/event_times.cpp shared/app/raw_event.cpp shared/app/json_read.cpp shared/app/settings_maps.cpp shared/app/vocab.cpp shared/setup/facts.cpp shared/summary/hour_totals.cpp shared/stats/lookup.cpp shared/stats/use.cpp shared/stats/aggregate.cpp shared/time/clock.cpp shared/time/zone_name.cpp catalog/category.cpp catalog/tables.cpp util/json.cpp util/json_read.cpp util/json_write.cpp util/number.cpp util/utf8.cpp
// fuzz-libs: -labsl_time -labsl_time_zone -lfmt
//
// An events answer comes from a shell. Whatever the plain reader accepts,
// the general reader (parse tree, then record) reads to the same answer and
// the same uses; an events body the written-form check passes is given back
// byte for byte by writing its parse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shared/app/effect_output.h"
#include "shared/app/event_times.h"
#include "shared/app/plain_events.h"
#include "shared/app/written_events.h"
#include "util/json.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace shared::app;

  if (auto plain = read_plain_events_answer(text)) {
    auto parsed = json_read::parse(text);
    check(parsed.has_value());
    auto general = read_data_response(*parsed);
    check(general.has_value());
    check(*plain == *general);
    const auto uses = uses_of(std::get<EventsResult>(plain->result));
    const auto expected = to_events(std::get<EventsResult>(general->result).events);
    check(uses.size() == expected.size());
    for (std::size_t i = 0; i < uses.size(); ++i) {
      check(uses[i].key == expected[i].key);
      check(uses[i].start == expected[i].start || (uses[i].start != uses[i].start && expected[i].start != expected[i].start));
    }
  }

  if (is_written_raw_events(text)) {
    auto parsed = util::json::parse(text, {.duplicate_keys = util::json::DuplicateKeys::kLastWins});
    check(parsed.has_value());
    check(util::json::write(*parsed) == text);
  }
  return 0;
}
