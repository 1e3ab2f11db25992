// The events answer read straight from its text, against the general reader
// (parse tree, then record): whatever the plain reader accepts, the general
// reader reads to the same answer; and the check of a written events answer
// holds only for texts that writing their parse gives back.
#include "shared/app/plain_events.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "shared/app/event_times.h"
#include "shared/app/written_events.h"
#include "util/civil_days.h"
#include "util/json.h"

namespace shared::app {
namespace {

// The general road of a Data answer's text.
json_read::Result<DataResponse> general(std::string_view text) {
  auto parsed = json_read::parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  return read_data_response(*parsed);
}

// Fails unless the plain reader accepts `text` exactly when `accepted`
// says, and reads it as the general reader does.
void expect_plain(std::string_view text, bool accepted) {
  SCOPED_TRACE(std::string(text));
  const auto plain = read_plain_events_answer(text);
  EXPECT_EQ(plain.has_value(), accepted);
  if (!plain) return;
  const auto expected = general(text);
  ASSERT_TRUE(expected.has_value()) << expected.error();
  EXPECT_EQ(*plain, *expected);
  const auto& events = std::get<EventsResult>(plain->result);
  EXPECT_EQ(events.size(), std::get<EventsResult>(expected->result).size());
}

// The uses the core makes of a plain answer are those of the general
// reader's records.
template <class Records>
void expect_same_uses(const EventsResult& events, const Records& records) {
  const auto uses = uses_of(events);
  const auto reference = to_events(records);
  ASSERT_EQ(uses.size(), reference.size());
  for (std::size_t i = 0; i < uses.size(); ++i) {
    EXPECT_EQ(uses[i].key, reference[i].key);
    EXPECT_EQ(uses[i].start, reference[i].start);
    EXPECT_EQ(uses[i].end, reference[i].end);
  }
}

const std::string kEvent = R"({"d":60.0,"id":"com.apple.MobileSMS","t":"2024-03-05T21:00:00.000000+00:00"})";

std::string answer(const std::string& events) {
  return R"({"now_ms":1717200000000.0,"result":{"events":[)" + events + R"(],"kind":"events"}})";
}

TEST(PlainEventsAnswer, ReadsThePlainFormAsTheGeneralReaderDoes) {
  const std::vector<std::string> accepted = {
      answer(kEvent),
      answer(""),
      answer(kEvent + "," + kEvent),
      R"({"result":{"kind":"events","events":[{"t":"x","id":"a","d":60}]},"now_ms":5})",
      " {\r\n\t\"now_ms\" : -1e3 , \"result\" : { \"kind\" : \"events\" , \"events\" : [ { \"d\" : -0 , "
      "\"id\" : \"\" , \"t\" : \"2024-03-05T21:00:00Z\" } ] } } \n",
      answer("{\"d\":0.1,\"id\":\"caf\xc3\xa9 \xe4\xb8\xad\",\"t\":\"t\"}"),
      answer(R"({"d":123456789012345678901234567890.5,"id":"a","t":"t"})"),  // past 15 digits: the general conversion
      answer(R"({"d":1.7976931348623157e308,"id":"a","t":"t"})"),
      answer(R"({"d":4.9e-324,"id":"a","t":"t"})"),
      answer(R"({"d":0.30000000000000004,"id":"a","t":"t"})"),
      answer(R"({"d":18446744073709551615,"id":"a","t":"t"})"),
  };
  for (const auto& text : accepted) expect_plain(text, true);
}

TEST(PlainEventsAnswer, LeavesEverythingElseToTheGeneralReader) {
  const std::vector<std::string> refused = {
      "",
      "[]",
      answer(kEvent) + "x",
      answer(kEvent + ","),
      answer(R"({"d":60.0,"id":"a\"b","t":"t"})"),           // an escape
      answer(R"({"d":60.0,"id":"\u0061","t":"t"})"),
      answer(R"({"d":60.0,"id":"a","t":"t","x":1})"),       // a key the record skips
      answer(R"({"d":60.0,"id":"a","t":"t","d":1.0})"),     // a key given twice
      answer(R"({"d":60.0,"id":"a"})"),                     // a missing one
      answer(R"({"d":"60","id":"a","t":"t"})"),
      answer(R"({"d":null,"id":"a","t":"t"})"),
      answer(R"({"d":01,"id":"a","t":"t"})"),
      answer(R"({"d":1.,"id":"a","t":"t"})"),
      answer(R"({"d":-,"id":"a","t":"t"})"),
      answer(R"({"d":1e999,"id":"a","t":"t"})"),            // refused by the JSON reader
      answer(R"({"d":1e-400,"id":"a","t":"t"})"),           // rounded to zero by it
      answer(R"({"d":1e00001,"id":"a","t":"t"})"),
      answer(R"({"d":60.0,"id":"a\x01","t":"t"})"),
      answer("{\"d\":60.0,\"id\":\"a\xff\",\"t\":\"t\"}"),  // not UTF-8
      answer("{\"d\":60.0,\"id\":\"\xed\xa0\x80\",\"t\":\"t\"}"),
      answer(R"(["t",60.0,"a"])"),                          // a record as an array
      R"({"now_ms":1,"result":{"kind":"status","events":[]}})",
      R"({"now_ms":1,"result":{"kind":"events"}})",
      R"({"now_ms":1,"result":{"events":[]}})",
      R"({"now_ms":null,"result":{"kind":"events","events":[]}})",
      R"({"result":{"kind":"events","events":[]}})",
      R"({"now_ms":1,"now_ms":2,"result":{"kind":"events","events":[]}})",
      R"({"now_ms":1,"result":{"kind":"events","events":[]},"extra":true})",
      R"({"now_ms":1,"result":{"kind":"events","kind":"events","events":[]}})",
  };
  for (const auto& text : refused) expect_plain(text, false);
}

// Small random edits of answers: whenever the plain reader still accepts
// one, the general reader reads it to the same answer.
TEST(PlainEventsAnswer, EditedAnswersReadAsTheGeneralReaderReadsThem) {
  const std::string base = answer(kEvent + R"(,{"d":0.001,"id":"mac:com.apple.Safari","t":"2024-03-05T21:00:00Z"})" +
                                  R"(,{"t":"x","id":"b","d":-12})");
  const std::string pieces[] = {"\"", "\\", ",", ":", "{", "}", "[", "]", " ", "0", "9", "-", ".", "e", "E", "+",
                                "d", "id", "t", "\xc3", "\xa9", "1e400", "\"d\":1,", "null"};
  std::mt19937 random(3);
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text = base;
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
      const std::size_t at = random() % (text.size() + 1);
      switch (random() % 3) {
        case 0:
          text.insert(at, pieces[random() % std::size(pieces)]);
          break;
        case 1:
          text.erase(at, 1 + random() % 3);
          break;
        default:
          text.replace(at, 1, pieces[random() % std::size(pieces)]);
      }
    }
    const auto plain = read_plain_events_answer(text);
    if (!plain) continue;
    ++accepted;
    const auto expected = general(text);
    ASSERT_TRUE(expected.has_value()) << text << ": " << expected.error();
    ASSERT_EQ(*plain, *expected) << text;
  }
  EXPECT_GT(accepted, 100);
}

TEST(PlainEventsAnswer, GivesTheRecordsAndUsesOfTheGeneralRoad) {
  const std::string text = answer(kEvent + R"(,{"d":5,"id":"b","t":"yesterday"})" +
                                  R"(,{"d":1.5,"id":"com.apple.MobileSMS","t":"2024-03-05T20:00:00.250+01:00"})");
  auto plain = read_plain_events_answer(text);
  ASSERT_TRUE(plain);
  auto& events = std::get<EventsResult>(plain->result);
  EXPECT_TRUE(events.events.empty());  // kept in the text until asked for
  const auto expected = general(text);
  const auto& records = std::get<EventsResult>(expected->result).events;
  expect_same_uses(events, records);
  EXPECT_EQ(raw_events(std::move(events)), records);
}

// An answer whose text the caller gives up is read to the same answer; a
// text that is not in the plain form stays with the caller.
TEST(PlainEventsAnswer, TakesOverTheCallersTextOnlyWhenItReadsIt) {
  const std::string text = answer(kEvent + R"(,{"d":1.5,"id":"b","t":"2024-03-05T20:00:00.250+01:00"})");
  std::string owner = text;
  const std::string_view view = owner;
  const auto taken = read_plain_events_answer(view, &owner);
  const auto copied = read_plain_events_answer(text);
  ASSERT_TRUE(taken && copied);
  EXPECT_TRUE(owner.empty());
  EXPECT_EQ(*taken, *copied);
  EXPECT_EQ(uses_of(std::get<EventsResult>(taken->result)).size(), 2u);

  std::string other = answer(R"({"d":1,"id":"a\u0041","t":"x"})");
  const std::string before = other;
  EXPECT_FALSE(read_plain_events_answer(other, &other));
  EXPECT_EQ(other, before);
  // A view of part of the owner's text is copied; the owner keeps its text.
  std::string longer = text + " ";
  EXPECT_TRUE(read_plain_events_answer(std::string_view(longer).substr(0, text.size()), &longer));
  EXPECT_EQ(longer, text + " ");
}

// Starts in the kit's own form are kept as numbers and written back byte
// for byte; the text is let go. One start in any other form keeps the text.
TEST(PlainEventsAnswer, KeepsTheKitsStartsAsNumbersAndLetsTheTextGo) {
  struct Row {
    const char* t;
    bool kit_form;
  };
  const Row rows[] = {
      {"2024-03-05T21:00:00.123456+00:00", true},
      {"2024-02-29T23:59:59.999999+00:00", true},  // a leap day, the last microsecond
      {"1969-12-31T23:59:59.999500+00:00", true},  // before 1970: toward the past
      {"1900-01-01T00:00:00.000001+00:00", true},
      {"0000-01-01T00:00:00.000000+00:00", true},
      {"9999-12-31T12:30:45.000000+00:00", true},
      {"2023-02-29T00:00:00.000000+00:00", false},  // no such day
      {"2024-03-05T24:00:00.000000+00:00", false},
      {"2024-03-05T21:00:00.123+00:00", false},
      {"2024-03-05T21:00:00.123456Z", false},
      {"2024-03-05T21:00:00.123456+01:00", false},
      {"2024-03-05t21:00:00.123456+00:00", false},
      {"+10000-01-01T00:00:00.000000+00:00", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.t);
    // The row's start between two of the kit's, apps repeated and alternating.
    const std::string text = answer(kEvent + R"(,{"d":1.5,"id":"b","t":")" + row.t + R"("},)" + kEvent +
                                    R"(,{"d":-2,"id":"b","t":"2024-03-05T20:00:00.250000+00:00"})");
    std::string owner = text;
    const auto read = read_plain_events_answer(owner, &owner);
    ASSERT_TRUE(read);
    EXPECT_TRUE(owner.empty());
    const auto& events = std::get<EventsResult>(read->result);
    EXPECT_EQ(events.plain->text_bytes() == 0, row.kit_form);
    const auto expected = general(text);
    ASSERT_TRUE(expected);
    const auto& records = std::get<EventsResult>(expected->result).events;
    EXPECT_EQ(raw_events(EventsResult(events)), records);
    expect_same_uses(events, records);
  }
}

// Any microsecond, the years the kit's reader takes and those it leaves to the
// general road alike, is written whole.
TEST(PlainEventsAnswer, WritesEveryStartWhole) {
  constexpr std::int64_t kDay = 86'400'000'000;
  const struct {
    std::int64_t us;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000000+00:00"},
      {-1, "1969-12-31T23:59:59.999999+00:00"},
      {util::days_from_civil(0, 1, 1) * kDay, "0000-01-01T00:00:00.000000+00:00"},
      {util::days_from_civil(10000, 1, 1) * kDay - 1, "9999-12-31T23:59:59.999999+00:00"},
      {util::days_from_civil(10000, 1, 1) * kDay, "+10000-01-01T00:00:00.000000+00:00"},
      {util::days_from_civil(0, 1, 1) * kDay - 1, "-0001-12-31T23:59:59.999999+00:00"},
      {util::days_from_civil(-10000, 3, 1) * kDay + 1, "-10000-03-01T00:00:00.000001+00:00"},
      {std::numeric_limits<std::int64_t>::max(), "+294247-01-10T04:00:54.775807+00:00"},
      {std::numeric_limits<std::int64_t>::min(), "-290308-12-21T19:59:05.224192+00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(kit_time_text(c.us), c.text) << c.us;
}

// What writing the parse of `text` gives.
std::optional<std::string> rewritten(std::string_view text) {
  auto parsed = util::json::parse(text, {.duplicate_keys = util::json::DuplicateKeys::kLastWins});
  if (!parsed) return std::nullopt;
  return util::json::write(*parsed);
}

TEST(WrittenEvents, HoldsOnlyForTextsTheWriterGivesBack) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"[]", true},
      {"[" + kEvent + "," + kEvent + "]", true},
      {R"([{"d":60,"id":"a","t":"t"}])", true},  // an integer is written back as one
      {R"([{"d":-0.0,"id":"a","t":"t"}])", true},
      {R"([{"d":1e16,"id":"a","t":"t"}])", true},
      {R"([{"d":1e-6,"id":"a","t":"t"}])", true},
      {R"([{"d":0.00001,"id":"a","t":"t"}])", true},
      {R"([{"d":1000000000000000.0,"id":"a","t":"t"}])", true},
      {"[{\"d\":123456.789012,\"id\":\"caf\xc3\xa9\",\"t\":\"t\"}]", true},
      {R"([{"d":0.30000000000000004,"id":"a","t":"t"}])", true},
      {R"([{"d":-0,"id":"a","t":"t"}])", false},  // written back as -0.0
      {R"([{"d":60.00,"id":"a","t":"t"}])", false},
      {R"([{"d":0.000001,"id":"a","t":"t"}])", false},  // written back as 1e-6
      {R"([{"d":1E16,"id":"a","t":"t"}])", false},
      {R"([{"d":10000000000000000.0,"id":"a","t":"t"}])", false},
      {R"([{"d":0.3000000000000000,"id":"a","t":"t"}])", false},
      {R"([{"d":1234567890123456789,"id":"a","t":"t"}])", false},  // more digits than this check keeps
      {R"([{"d":60.0, "id":"a","t":"t"}])", false},
      {R"([{"id":"a","d":60.0,"t":"t"}])", false},
      {R"([{"d":60.0,"id":"a\/b","t":"t"}])", false},
      {R"([{"d":60.0,"id":"a","t":"t"},])", false},
      {R"([{"d":60.0,"id":"a","t":"t"}] )", false},
      {R"([{"d":1e999,"id":"a","t":"t"}])", false},
      {"[{\"d\":60.0,\"id\":\"a\xff\",\"t\":\"t\"}]", false},
  };
  for (const auto& [text, written] : cases) {
    EXPECT_EQ(is_written_raw_events(text), written) << text;
    if (written) {
      EXPECT_EQ(rewritten(text), text);
    }
  }
}

// Numbers as the writer writes them pass; other spellings pass only when
// writing their parse gives them back.
TEST(WrittenEvents, NumbersAgreeWithTheWriter) {
  std::mt19937_64 random(13);
  const auto element = [](std::string_view number) {
    return std::string(R"([{"d":)") + std::string(number) + R"(,"id":"a","t":"t"}])";
  };
  for (int i = 0; i < 20000; ++i) {
    double d = 0;
    switch (i % 4) {
      case 0:  // a length of whole microseconds, as the kit writes them
        d = static_cast<double>(static_cast<std::int64_t>(random() % 100'000'000'000) - 1'000'000) / 1e6;
        break;
      case 1:
        d = std::ldexp(static_cast<double>(random() % (1ULL << 53)), static_cast<int>(random() % 200) - 150);
        break;
      case 2:
        d = static_cast<double>(random() % 1000) / std::pow(10.0, static_cast<double>(random() % 12));
        break;
      default:
        d = std::bit_cast<double>(random());
        if (!std::isfinite(d)) continue;
    }
    std::string written;
    util::json::write_double(written, d);
    ASSERT_TRUE(is_written_raw_events(element(written))) << written;
    char other[64];
    std::snprintf(other, sizeof other, i % 2 ? "%.17g" : "%.6f", d);
    const std::string text = element(other);
    if (is_written_raw_events(text)) {
      ASSERT_EQ(rewritten(text), text);
    }
  }
}

}  // namespace
}  // namespace shared::app
