/*
 * Checks DataAdapter against a RecordingHost whose table maps request paths to replies. Each case
 * gives the request text, that table, the one path the adapter must ask for and the result it must
 * build. The cases cover defaults for missing fields, encoding of query values, host failures
 * turned into results, wrong-typed fields replaced by fallbacks, and requests that never reach the
 * host. Setup facts and the query encoder are checked on their own.
 */
#include "Panel/core/data_adapter.h"

#include <gtest/gtest.h>

#include "Panel/testing/recording_host.h"

namespace panel {
namespace {

using panel::testing::RecordingHost;

// One request run on a fresh host. In these cases a path missing from `replies` ends in the error
// message "not found".
struct Case {
  const char* request;
  std::vector<std::pair<std::string, HostReply>> replies;  // the host's table
  const char* path;                                        // the one get expected, or "" for none
  const char* result;                                      // written with sorted keys
};

TEST(DataAdapter, RequestsPathsAndResults) {
  // Missing fields take defaults: device ios, empty start and end, tz UTC. A value of the wrong
  // type is sent empty, so "end":5 gives `end=` and ids ["a",3] give `ids=`. A failed overrides
  // fetch or save still gives an overrides result with editable false, and a save without
  // "overrides" reads /api/overrides instead. Missing status fields or a non-object body give
  // null, and a non-string "error" gives "HTTP <status>". A fractional or non-number progress
  // count becomes 0.
  const std::vector<Case> cases{
      {R"({"kind":"events"})", {{"/api/events?device=ios&start=&end=", {200, R"([{"t":"x","d":1,"id":"a"}])"}}},
       "/api/events?device=ios&start=&end=", R"({"events":[{"d":1,"id":"a","t":"x"}],"kind":"events"})"},
      {R"({"kind":"events","device":"mac","start":"2025-01-01T00:00:00.000Z","end":5})", {},
       "/api/events?device=mac&start=2025-01-01T00%3A00%3A00.000Z&end=",
       R"({"kind":"error","message":"not found"})"},
      {R"({"kind":"events"})", {{"/api/events?device=ios&start=&end=", {200, "not json"}}},
       "/api/events?device=ios&start=&end=", R"({"events":null,"kind":"events"})"},
      {R"({"kind":"meta","ids":["a","b"]})", {{"/api/meta?ids=a%0Ab", {200, R"({"a":{"name":"A"}})"}}},
       "/api/meta?ids=a%0Ab", R"({"kind":"meta","meta":{"a":{"name":"A"}}})"},
      {R"({"kind":"meta","ids":["a",3]})", {}, "/api/meta?ids=", R"({"kind":"error","message":"not found"})"},
      {R"({"kind":"hourTotals","device":"mac"})", {{"/api/hour-totals?device=mac&tz=UTC", {200, "{}"}}},
       "/api/hour-totals?device=mac&tz=UTC", R"({"kind":"hourTotals","totals":{}})"},
      {R"({"kind":"hourTotals","tz":"Etc/GMT+3"})", {}, "/api/hour-totals?device=ios&tz=Etc%2FGMT%2B3",
       R"({"kind":"error","message":"not found"})"},
      {R"({"kind":"saveOverrides","overrides":{"x":"games"}})", {},
       "/api/overrides/save?map=%7B%22x%22%3A%22games%22%7D", R"({"editable":false,"kind":"overrides","overrides":{}})"},
      {R"({"kind":"saveOverrides","overrides":{"a+b":"games"},"groups":{"games":"distracting"}})",
       {{"/api/overrides/save?map=%7B%22a%2Bb%22%3A%22games%22%7D&groups=%7B%22games%22%3A%22distracting%22%7D",
         {200, R"({"editable":true,"overrides":{"a+b":"games"},"groups":{"games":"distracting"}})"}}},
       "/api/overrides/save?map=%7B%22a%2Bb%22%3A%22games%22%7D&groups=%7B%22games%22%3A%22distracting%22%7D",
       R"({"editable":true,"groups":{"games":"distracting"},"kind":"overrides","overrides":{"a+b":"games"}})"},
      {R"({"kind":"saveOverrides","groups":{}})", {{"/api/overrides", {200, R"({"editable":"yes"})"}}},
       "/api/overrides", R"({"editable":false,"groups":{},"kind":"overrides","overrides":{}})"},
      {R"({"kind":"overrides"})", {{"/api/overrides", {500, ""}}}, "/api/overrides",
       R"({"editable":false,"kind":"overrides","overrides":{}})"},
      {R"({"kind":"status"})", {{"/api/status", {200, R"({"latest_ios":"2025-01-01T10:00:00Z"})"}}}, "/api/status",
       R"({"kind":"status","latest_ios":"2025-01-01T10:00:00Z","latest_mac":null})"},
      {R"({"kind":"status"})", {{"/api/status", {200, "[]"}}}, "/api/status",
       R"({"kind":"status","latest_ios":null,"latest_mac":null})"},
      {R"({"kind":"status"})", {{"/api/status", {500, ""}}}, "/api/status", R"({"kind":"error","message":"HTTP 500"})"},
      {R"({"kind":"status"})", {{"/api/status", {502, R"({"error":7})"}}}, "/api/status",
       R"({"kind":"error","message":"HTTP 502"})"},
      {R"({"kind":"progress"})", {{"/api/progress", {200, R"({"done":2.5,"total":4})"}}}, "/api/progress",
       R"({"done":0,"kind":"progress","total":4})"},
      {R"({"kind":"progress"})", {{"/api/progress", {200, R"({"done":3.0,"total":"4"})"}}}, "/api/progress",
       R"({"done":3,"kind":"progress","total":0})"},
      {R"({"kind":"Status"})", {}, "", R"({"kind":"error","message":"unknown request"})"},
      {R"({"device":"mac"})", {}, "", R"({"kind":"error","message":"unknown request"})"},
      {R"(["kind","status"])", {}, "", R"({"kind":"error","message":"unknown request"})"},
      {"kind", {}, "", R"({"kind":"error","message":"unknown request"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    RecordingHost host;
    for (const auto& [path, reply] : c.replies) host.answer(path, reply);
    // run() parses the events into the result, so every case, events included, compares as written
    // text.
    const util::json::Value result = DataAdapter::run(c.request, host);
    EXPECT_EQ(util::json::write(result), c.result);
    // `*c.path` is false only for the empty text, which expects no call at all.
    const std::vector<std::string> expected = *c.path ? std::vector<std::string>{c.path} : std::vector<std::string>{};
    // Every get is recorded in order, so this also proves that there is exactly one call per
    // request.
    EXPECT_EQ(host.paths(), expected);
  }
}

// Facts that parse to an object or array pass through as they are. Unparsable text, a JSON string
// and no facts all give null, and each makes one setup call and no path call.
TEST(DataAdapter, SetupFactsAsTheHostGivesThem) {
  const std::vector<std::pair<std::optional<std::string>, const char*>> cases{
      {R"({"disk_access":true,"login_item":null})", R"({"facts":{"disk_access":true,"login_item":null},"kind":"setup"})"},
      {"[1]", R"({"facts":[1],"kind":"setup"})"},
      {"not json", R"({"facts":null,"kind":"setup"})"},
      {"\"text\"", R"({"facts":null,"kind":"setup"})"},
      {std::nullopt, R"({"facts":null,"kind":"setup"})"},
  };
  for (const auto& [facts, result] : cases) {
    RecordingHost host;
    host.setSetup(facts);
    EXPECT_EQ(util::json::write(DataAdapter::run(R"({"kind":"setup"})", host)), result);
    EXPECT_EQ(host.setupCalls(), 1);
    EXPECT_TRUE(host.paths().empty());
  }
}

TEST(DataAdapter, QueryEncodesEverythingButUnreservedCharacters) {
  EXPECT_EQ(DataAdapter::query({}), "");
  // é goes out as its two UTF-8 bytes, C3 A9. Quotes and braces are encoded too.
  EXPECT_EQ(DataAdapter::query({{"a b", "x&y=z+%#\n\"{}"}, {"é", "Az09-._~"}}),
            "a%20b=x%26y%3Dz%2B%25%23%0A%22%7B%7D&%C3%A9=Az09-._~");
}

}  // namespace
}  // namespace panel
