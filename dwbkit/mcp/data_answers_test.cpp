// Answers to the core's data requests: which kit request each kind makes and
// what the core receives on success and on failure.
#include "dwbkit/mcp/data_answers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "dwbkit/mcp/testing/scripted_core.h"

namespace dwbkit::mcp {
namespace {

using ::testing::ElementsAre;
using testing::ScriptedCore;
using util::json::Value;

// value() on a failed parse throws, so a mistyped JSON literal in a case stops the test instead of
// quietly becoming some other value.
Value json(std::string_view text) { return util::json::parse(text).value(); }

// A 200 JSON reply carrying `body`, the shape most cases script for the kit.
Reply ok(std::string body) { return Reply{200, "application/json", std::move(body)}; }

// The "result" of the answer to `request` in a call of its own.
std::string result_of(ScriptedCore& core, std::string_view request) {
  // Each request gets a fresh ToolCall, so no answer stored by an earlier call can stand in for
  // asking the kit.
  const CoreAccess access = core.access();
  ToolCall call(access, core.now);
  const std::string answer = data_answer(json(request), call);
  // This expects the scripted core's default clock; the answer's "now_ms" is written as a double,
  // with ".0".
  const std::string head = R"({"now_ms":1717200000000.0,"result":)";
  EXPECT_TRUE(answer.starts_with(head)) << answer;
  // Drops the head and the final closing brace: `{"now_ms":…,"result":{"kind":"meta"}}` leaves
  // `{"kind":"meta"}`.
  return answer.substr(head.size(), answer.size() - head.size() - 1);
}

TEST(DataAnswerTest, EachKindAsksTheKitAndFilesTheReply) {
  struct Case {
    const char* request;
    const char* kit_request;  // "" when the kit is not asked
    Reply reply;
    const char* result;
  };
  // The expected results list keys alphabetically, because the JSON writer prints them that way.
  // The cases show percent-encoding (":" as %3A, "/" as %2F, a space as %20) and ids joined by a
  // newline (%0A). They also show non-text members sent as empty and non-text ids left out.
  const Case cases[] = {
      {R"({"kind":"events","device":"ios","start":"2024-05-29T00:00:00.000Z","end":"2024-05-30T00:00:00.000Z"})",
       "/api/events?device=ios&start=2024-05-29T00%3A00%3A00.000Z&end=2024-05-30T00%3A00%3A00.000Z",
       ok(R"([{"t":"2024-05-29T08:00:00.000000+00:00","d":60.0,"id":"a"}])"),
       R"({"events":[{"d":60.0,"id":"a","t":"2024-05-29T08:00:00.000000+00:00"}],"kind":"events"})"},
      {R"({"kind":"events","device":7})", "/api/events?device=&start=&end=", ok("[]"),
       R"({"events":[],"kind":"events"})"},
      {R"({"kind":"meta","ids":["com.a b",3,"mac:com.x/y"]})", "/api/meta?ids=com.a%20b%0Amac%3Acom.x%2Fy",
       ok(R"({"com.a b":{"name":"A"}})"), R"({"kind":"meta","meta":{"com.a b":{"name":"A"}}})"},
      {R"({"kind":"meta"})", "/api/meta?ids=", ok("{}"), R"({"kind":"meta","meta":{}})"},
      {R"({"kind":"hourTotals","device":"all","tz":"Europe/Berlin"})",
       "/api/hour-totals?device=all&tz=Europe%2FBerlin", ok(R"({"v":1})"), R"({"kind":"hourTotals","totals":{"v":1}})"},
      {R"({"kind":"status"})", "/api/status", ok(R"({"latest_ios":"2024-05-31T22:00:00.000000+00:00"})"),
       R"({"kind":"status","latest_ios":"2024-05-31T22:00:00.000000+00:00","latest_mac":null})"},
      {R"({"kind":"overrides"})", "/api/overrides",
       ok(R"({"editable":true,"groups":{"social":"distracting"},"overrides":{"a":"games"}})"),
       R"({"editable":false,"groups":{"social":"distracting"},"kind":"overrides","overrides":{"a":"games"}})"},
      // Saving is never done: the current overrides come back, not editable.
      {R"({"kind":"saveOverrides","overrides":{"a":"social"},"groups":{}})", "/api/overrides",
       ok(R"({"editable":true,"overrides":{}})"),
       R"({"editable":false,"groups":null,"kind":"overrides","overrides":{}})"},
      // Failures become "error" results the core handles like the panel's.
      {R"({"kind":"events","device":"ios","start":"x","end":"y"})", "/api/events?device=ios&start=x&end=y",
       Reply{400, "application/json", R"({"error":"missing or bad start/end"})"},
       R"({"kind":"error","message":"missing or bad start/end"})"},
      {R"({"kind":"status"})", "/api/status", Reply{500, "text/plain", "database is locked"},
       R"({"kind":"error","message":"no data"})"},
      {R"({"kind":"meta","ids":[]})", "/api/meta?ids=", Reply{502, "application/json", R"({"error":7})"},
       R"({"kind":"error","message":"no data"})"},
      {R"({"kind":"overrides"})", "/api/overrides", Reply{500, "application/json", R"({"error":"could not read"})"},
       R"({"editable":false,"kind":"overrides","overrides":{}})"},
      // A body that is not JSON counts as null, whatever the status.
      {R"({"kind":"events"})", "/api/events?device=&start=&end=", ok("not json"), R"({"events":null,"kind":"events"})"},
      {R"({"kind":"setup"})", "", Reply{}, nullptr},
      {R"({"kind":"progress"})", "", Reply{}, R"({"kind":"error","message":"unknown request"})"},
      {R"({"kind":"Events"})", "", Reply{}, R"({"kind":"error","message":"unknown request"})"},
      {R"({})", "", Reply{}, R"({"kind":"error","message":"unknown request"})"},
  };
  // Each case gets its own core, so `core.requests` holds only that case's kit requests.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    ScriptedCore core;
    // Every kit request of the case gets the same scripted reply.
    core.on_request = [&](std::string_view) { return c.reply; };
    const std::string result = result_of(core, c.request);
    // An empty kit_request means the kit must not be asked at all, as for setup, progress and
    // unknown kinds.
    if (*c.kit_request) {
      EXPECT_THAT(core.requests, ElementsAre(c.kit_request));
    } else {
      EXPECT_TRUE(core.requests.empty());
    }
    // A null result skips the comparison; the setup facts are checked in
    // SetupFactsSayEverythingIsReadyNow.
    if (c.result) {
      EXPECT_EQ(result, c.result);
    }
  }
}

TEST(DataAnswerTest, SetupFactsSayEverythingIsReadyNow) {
  ScriptedCore core;
  // The extra 123 ms shows the clock copied into the answer unchanged. "now_ms" stays a double,
  // while each "newest_ms" is written as the whole number 1717200000123.
  core.now = 1717200000123.0;
  const CoreAccess access = core.access();
  ToolCall call(access, core.now);
  EXPECT_EQ(data_answer(json(R"({"kind":"setup"})"), call),
            R"({"now_ms":1717200000123.0,"result":{"facts":{"disk_access":true,"login_item":true,)"
            R"("mac":{"files":1,"newest_ms":1717200000123},"phones":[{"id":"iphone","stream":{"files":1,)"
            R"("newest_ms":1717200000123}}],"sync":null},"kind":"setup"}})");
  // The whole number saturates; a clock that is not finite answers with null.
  EXPECT_EQ(util::json::write(*ready_setup_facts(1e300).find("mac")->find("newest_ms")), "9223372036854775807");
  // A NaN clock still gets a full answer, with "now_ms" written as null.
  ToolCall no_clock(access, std::nan(""));
  EXPECT_EQ(data_answer(json(R"({"kind":"x"})"), no_clock),
            R"({"now_ms":null,"result":{"kind":"error","message":"unknown request"}})");
}

TEST(DataAnswerTest, OneCallAsksTheKitOncePerRequest) {
  ScriptedCore core;
  core.on_request = [](std::string_view) { return Reply{200, "application/json", R"({"latest_ios":null})"}; };
  const CoreAccess access = core.access();
  const Value status = json(R"({"kind":"status"})");
  const Value week = json(R"({"kind":"events","device":"all","start":"a","end":"b"})");
  ToolCall first(access, 1.0);
  // Five answers in one call reach the kit only twice. Each repeated request is served from what
  // the call already fetched.
  for (const Value* data : {&status, &week, &status, &week, &status}) (void)data_answer(*data, first);
  EXPECT_THAT(core.requests, ElementsAre("/api/status", "/api/events?device=all&start=a&end=b"));
  // The next call reads the history afresh.
  ToolCall second(access, 2.0);
  (void)data_answer(status, second);
  // A second ToolCall shares nothing with the first, so status is fetched again, making three
  // requests.
  EXPECT_EQ(core.requests.size(), 3u);
}

}  // namespace
}  // namespace dwbkit::mcp
