/*
 * Checks the upload texts against their exact forms. It covers the request's key order and its
 * escaping of the id, and a page whose unknown keys are skipped and whose numbers come back as
 * doubles. It also covers the exact failure message for each kind of malformed reply, and an
 * acknowledgement that stays valid JSON whatever the record names hold.
 */
#include "Dwellbook/cloud/outbox_page.h"

#include <gtest/gtest.h>

#include "util/json.h"

namespace dwellbook::cloud {
namespace {

TEST(OutboxPageTest, RequestCarriesTheMacIdAsAJsonString) {
  EXPECT_EQ(pageRequest("0C6F3B1A-1111-4222-8333-944455556666", true),
            R"({"mac_id":"0C6F3B1A-1111-4222-8333-944455556666","limit":100,"force_self":true})");
  // An id taken over from the zone is outside input: it must not break out of its string.
  auto parsed = util::json::parse(pageRequest("evil\",\"limit\":0,\"x\":\"\\", false));
  ASSERT_TRUE(parsed);
  // The id holds quotes and a backslash laid out like extra keys. Parsed back, the request must
  // give that id unchanged and keep the limit at 100, with no injected "limit":0.
  EXPECT_EQ(parsed->find("mac_id")->as_string(), "evil\",\"limit\":0,\"x\":\"\\");
  EXPECT_EQ(parsed->find("limit")->as_int64(), 100);
}

TEST(OutboxPageTest, DecodesRecordsAndSkipsKeysItDoesNotKnow) {
  // The hash is INT64_MIN, the lowest value an i64 reader must hold. "future" at page level and
  // "extra" in the record are keys the reader does not know and must skip.
  auto page = decodePage(R"({"more":true,"future":1,"records":[
      {"type":"Device","name":"device_M","hash":-9223372036854775808,"self":true,"extra":[1],
       "fields":{"device":"M","lastDataAt":86400000,"n":3.9,"flag":false,"none":null}},
      {"type":"Day","name":"day_M_2025-03-01","hash":7,"fields":{}}]})");
  ASSERT_TRUE(page) << page.error();
  EXPECT_TRUE(page->more);
  ASSERT_EQ(page->records.size(), 2u);
  const Pending& device = page->records[0];
  EXPECT_EQ(device.hash, INT64_MIN);
  EXPECT_TRUE(device.isSelf);
  // lastDataAt is expected as 86400000.0 because liteValue turns every number into a double. The
  // map compares by key, whatever order the reply used.
  EXPECT_EQ(device.fields, (std::map<std::string, LiteValue, std::less<>>{{"device", "M"},
                                                                         {"flag", false},
                                                                         {"lastDataAt", 86400000.0},
                                                                         {"n", 3.9},
                                                                         {"none", nullptr}}));
  EXPECT_FALSE(page->records[1].isSelf);  // "self" absent
}

TEST(OutboxPageTest, RepliesThatAreNoPageAreFailures) {
  // Each reply is paired with its exact message. Only the kit's own "error" text lacks the "outbox
  // page: " prefix, and a hash of 1.5 fails because it is not an i64.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"error":"no store","more":false,"records":[]})", "no store"},
      {"not json", "outbox page: expected ident at line 1 column 2"},
      {"", "outbox page: EOF while parsing a value at line 1 column 0"},
      {R"({"records":[]})", "outbox page: missing field `more`"},
      {R"({"more":false})", "outbox page: missing field `records`"},
      {R"([[],false])", "outbox page: invalid type: sequence, expected struct Page"},
      {R"({"more":false,"records":[{"type":"Day","name":"d","fields":{}}]})", "outbox page: missing field `hash`"},
      {R"({"more":false,"records":[{"type":"Day","name":"d","hash":1}]})", "outbox page: missing field `fields`"},
      {R"({"more":false,"records":[{"type":"Day","name":"d","hash":1.5,"fields":{}}]})",
       "outbox page: invalid type: floating point `1.5`, expected i64"},
      {R"({"more":false,"records":[{"type":"Day","name":"d","hash":1,"fields":{"a":[]}}]})",
       "outbox page: invalid type: sequence, expected a null, boolean, number or string"},
  };
  for (const auto& [reply, message] : cases) {
    auto page = decodePage(reply);
    ASSERT_FALSE(page) << reply;
    EXPECT_EQ(page.error(), message) << reply;
  }
}

TEST(OutboxPageTest, AcknowledgementIsValidJsonWhateverTheNames) {
  EXPECT_EQ(acknowledgement({}), "[]");
  // The first name holds a quote, a backslash and a newline. Each must be escaped for the
  // acknowledgement to parse back.
  const std::vector<Pending> saved = {{"App", "app_q\"u\\o\nte", -5, false, {}}, {"Day", "day_M_2025-03-01", 42, false, {}}};
  const std::string text = acknowledgement(saved);
  EXPECT_EQ(text, R"([{"name":"app_q\"u\\o\nte","hash":-5},{"name":"day_M_2025-03-01","hash":42}])");
  auto parsed = util::json::parse(text);
  ASSERT_TRUE(parsed);
  // Parsing back must return the raw name, proving the escapes undo exactly.
  EXPECT_EQ(parsed->as_array()[0].find("name")->as_string(), "app_q\"u\\o\nte");
}

}  // namespace
}  // namespace dwellbook::cloud
