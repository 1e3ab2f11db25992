// The headless run: which events a tool call sends the core, in which order
// the core's requests are answered, and how a query ends.
#include "dwbkit/mcp/headless.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dwbkit/mcp/testing/json_value.h"
#include "dwbkit/mcp/testing/scripted_core.h"
#include "dwbkit/mcp/tool_args.h"

namespace dwbkit::mcp {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using testing::CoreText;
using testing::json;
using testing::ScriptedCore;
using util::json::Value;

// Every query first sends Start, carrying the scripted core's default clock and zone. Each
// expected event list therefore begins with it.
constexpr std::string_view kStart = R"({"Start":{"locale":"en","now_ms":1717200000000.0,"tz":"Europe/Berlin"}})";

TEST(QueryTest, ArgumentsBecomeTheCoresEvents) {
  struct Case {
    const char* arguments;
    std::vector<std::string> events_after_start;
    const char* label;
  };
  // "iphone" maps to "ios". Case variants ("Mac", "Week"), non-text values and a non-object
  // argument all fall back to ios and day. "2024-2-5" is sent unpadded as SetAnchor, so read_day
  // accepted it as a calendar day.
  const Case cases[] = {
      {"{}", {R"({"SetDevice":"ios"})", R"({"SetMode":"day"})"}, "iPhone"},
      {R"({"device":"mac","period":"week","date":"2024-05-29"})",
       {R"({"SetDevice":"mac"})", R"({"SetMode":"week"})", R"({"SetAnchor":"2024-05-29"})"},
       "Mac"},
      {R"({"device":"all","period":"all"})", {R"({"SetDevice":"all"})", R"({"SetMode":"all"})"}, "All Devices"},
      {R"({"device":"iphone","period":"month","date":"2024-2-5"})",
       {R"({"SetDevice":"ios"})", R"({"SetMode":"month"})", R"({"SetAnchor":"2024-2-5"})"},
       "iPhone"},
      // Near misses and other kinds take the defaults; so do an empty and a numeric date.
      {R"({"device":"Mac","period":"Week","date":""})", {R"({"SetDevice":"ios"})", R"({"SetMode":"day"})"},
       "iPhone"},
      {R"({"device":7,"period":null,"date":20240529})", {R"({"SetDevice":"ios"})", R"({"SetMode":"day"})"},
       "iPhone"},
      {R"([1,2])", {R"({"SetDevice":"ios"})", R"({"SetMode":"day"})"}, "iPhone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ScriptedCore core;
    const Value arguments = json(c.arguments);
    // Success is asserted first, because a failed query can end before every event is sent.
    ASSERT_TRUE(query(arguments, core.access()).has_value());
    std::vector<std::string> expected{std::string(kStart)};
    expected.insert(expected.end(), c.events_after_start.begin(), c.events_after_start.end());
    EXPECT_EQ(core.events, expected);
    // device_label follows the same fallback as SetDevice: every case here that sends "ios" is
    // labelled "iPhone".
    EXPECT_EQ(device_label(arguments), c.label);
  }
}

TEST(QueryTest, ADateThatIsNoCalendarDayFailsAfterTheFirstEvents) {
  // The rejected dates are month 13, February 30, a word, a date with a time, a leading space and
  // a two-digit year.
  for (const char* date : {"2024-13-01", "2024-02-30", "yesterday", "2024-05-29T10:00", " 2024-05-29", "24-05-29"}) {
    SCOPED_TRACE(date);
    ScriptedCore core;
    auto result = query(Value(util::json::Object{{"date", date}}), core.access());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), std::string("date must be YYYY-MM-DD, got ") + date);
    // Start, SetDevice and SetMode are already sent before the date is checked; SetAnchor never
    // goes out.
    EXPECT_THAT(core.events, ElementsAre(kStart, R"({"SetDevice":"ios"})", R"({"SetMode":"day"})"));
    // No view is read after a bad date.
    EXPECT_EQ(core.views, 0);
  }
}

TEST(QueryTest, AListThatHidesRowsIsOpenedBeforeTheReport) {
  ScriptedCore core;
  int shown = 0;
  // The "j" delimiter is needed because "(23)" followed by a quote would end a plain R"(…)"
  // literal.
  core.dash = R"j({"list":{"more":"Show all (23)","rows":[]}})j";
  // The toggle swaps the scripted dashboard, so the second view read differs from the first.
  core.on_update = [&](std::string_view event) {
    if (event == R"("ToggleShowAll")") {
      ++shown;
      core.dash = R"({"list":{"more":"Show less","rows":[1,2]}})";
    }
    return CoreText("[]");
  };
  auto view = query(Value(util::json::Object{}), core.access());
  ASSERT_TRUE(view.has_value()) << view.error();
  EXPECT_EQ(shown, 1);
  // There are two view reads, before and after the toggle, and the query returns the second.
  EXPECT_EQ(core.views, 2);
  EXPECT_EQ(util::json::write(view->find("dash")->as_object().at("list")), R"({"more":"Show less","rows":[1,2]})");

  // "Show less", a shorter text and a text that only starts alike leave the list alone.
  for (const char* more : {R"("Show less")", R"("Show al")", R"(null)", R"(["Show all"])"}) {
    ScriptedCore other;
    other.dash = std::string(R"({"list":{"more":)") + more + "}}";
    ASSERT_TRUE(query(Value(util::json::Object{}), other.access()).has_value());
    // Three events means Start, SetDevice and SetMode, with no ToggleShowAll.
    EXPECT_EQ(other.events.size(), 3u) << more;
    EXPECT_EQ(other.views, 1) << more;
  }
}

TEST(QueryTest, EndsWithTheFirstFailure) {
  struct Case {
    const char* name;
    std::function<void(ScriptedCore&)> script;
    std::string error;
    std::size_t events;
  };
  // `events` counts the events the core received, including the one it refused.
  const Case cases[] = {
      {"core refuses SetDevice",
       [](ScriptedCore& c) {
         c.on_update = [](std::string_view e) {
           // Refusing SetDevice leaves two events; SetMode is never sent.
           return e.starts_with(R"({"SetDevice")") ? CoreText(std::unexpected("unknown variant `x`")) : CoreText("[]");
         };
       },
       "unknown variant `x`", 2},
      {"core's reply is not JSON",
       [](ScriptedCore& c) { c.on_update = [](std::string_view) { return CoreText("[1,"); }; },
       "EOF while parsing a value at line 1 column 3", 1},
      {"view fails", [](ScriptedCore& c) { c.view_text = std::unexpected("no core"); }, "no core", 3},
      {"view is not JSON", [](ScriptedCore& c) { c.view_text = "{]"; }, "key must be a string at line 1 column 2",
       3},
      {"no dashboard, a banner",
       [](ScriptedCore& c) { c.view_text = R"({"banner":"Full Disk Access is off.","dash":null})"; },
       "Full Disk Access is off.", 3},
      {"no dashboard, no banner", [](ScriptedCore& c) { c.view_text = R"({"banner":null})"; },
       std::string(kNoHistoryText), 3},
      {"view is no object", [](ScriptedCore& c) { c.view_text = "[]"; }, std::string(kNoHistoryText), 3},
      // The core keeps showing the period before when its fetch fails: the
      // kit's reason, not that period's figures.
      {"a kit request fails",
       [](ScriptedCore& c) {
         // Only SetMode's reply asks for data. The kit's 500 error text becomes the query's error
         // even though the view itself is usable.
         c.on_update = [](std::string_view e) {
           return e.starts_with(R"({"SetMode")")
                      ? CoreText(R"([{"id":4,"effect":{"Data":{"kind":"events","device":"ios"}}}])")
                      : CoreText("[]");
         };
         c.on_request = [](std::string_view) {
           return Reply{500, "application/json", R"({"error":"store: no such table: interval"})"};
         };
       },
       "store: no such table: interval", 3},
      {"the view shows another period",
       [](ScriptedCore& c) {
         // The dashboard's period label does not match the device, period and day asked for, so
         // why_not_answered refuses the view.
         c.view_text = R"({"dash":{"period":"Mac/Week/2024-05-27"},"firstDay":"2024-01-01","today":"2024-06-01"})";
       },
       "Dwellbook showed another period (Mac/Week/2024-05-27) than the one asked (Ios/Day/2024-06-01); ask again.", 3},
      {"no record of the device",
       [](ScriptedCore& c) {
         // An empty first day plus a status with no iPhone record would give zeros, so the call is
         // refused with a device-specific text.
         c.first_day = "";
         c.on_request = [](std::string_view) {
           return Reply{200, "application/json", R"({"latest_ios":null,"latest_mac":"2024-05-31T10:00:00.000000+00:00"})"};
         };
       },
       "No screen time recorded yet on the iPhone.", 3},
  };
  // Each case uses a fresh core and empty arguments, that is, the ios device and day period.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedCore core;
    c.script(core);
    auto result = query(Value(util::json::Object{}), core.access());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(core.events.size(), c.events);
  }
}

// A core that asks for the all-devices hour totals after SetDevice (as its
// fetch does when they are missing or old) and for the status after SetMode.
struct TotalsCore : ScriptedCore {
  // A status of 500 makes the call hold an error result, so its hour totals are not remembered.
  int status = 200;  // of the kit's "/api/status"
  TotalsCore() {
    // SetDevice's reply asks for the hour totals of "all" and SetMode's asks for status. Only a
    // call that sends SetDevice stamps fresh totals.
    on_update = [](std::string_view event) {
      if (event.starts_with(R"({"SetDevice")")) {
        return CoreText(R"([{"id":1,"effect":{"Data":{"kind":"hourTotals","device":"all","tz":"UTC"}}}])");
      }
      if (event.starts_with(R"({"SetMode")")) return CoreText(R"([{"id":2,"effect":{"Data":{"kind":"status"}}}])");
      return CoreText("[]");
    };
    // Capturing `this` lets a later change to `status` affect replies in following calls.
    on_request = [this](std::string_view request) {
      if (request.starts_with("/api/status")) return Reply{status, "application/json", R"({"latest_ios":null})"};
      return Reply{200, "application/json", R"({"days":0,"first_ms":null,"hours":[]})"};
    };
  }
  // The events a call with `arguments` sends after Start.
  std::vector<std::string> call(const CoreAccess& access, std::string_view arguments) {
    // Clearing `events` limits the result to this call; begin() + 1 skips Start.
    events.clear();
    (void)query(json(arguments), access);
    return std::vector<std::string>(events.begin() + 1, events.end());
  }
};

TEST(QueryTest, SetDeviceIsLeftOutWhenTheCoreShowsAlreadyWhatItWouldSet) {
  const char* all = R"({"device":"all","period":"all"})";
  const std::vector<std::string> both = {R"({"SetDevice":"all"})", R"({"SetMode":"all"})"};
  const std::vector<std::string> mode_only = {R"({"SetMode":"all"})"};

  TotalsCore core;
  const CoreAccess access = core.access();
  EXPECT_EQ(core.call(access, all), both);       // nothing known yet
  // Totals are stamped only at the first call, since a skipped SetDevice asks for none. They are
  // 300000 ms old at the third call and 600001 ms old at the fourth, so kHourTotalsFreshMs lies
  // between those ages.
  EXPECT_EQ(core.call(access, all), mode_only);  // shown, with totals of just now
  core.now += 300'000;
  EXPECT_EQ(core.call(access, all), mode_only);  // five minutes: still fresh
  core.now += 300'001;
  EXPECT_EQ(core.call(access, all), both);  // older: the core would fetch them again
  // A different period no longer matches what is shown, so SetDevice goes out again.
  EXPECT_EQ(core.call(access, R"({"device":"all","period":"week"})"),
            (std::vector<std::string>{R"({"SetDevice":"all"})", R"({"SetMode":"week"})"}));
  // The core only ever asked for the totals of "all", so none are held for "mac".
  EXPECT_EQ(core.call(access, R"({"device":"mac","period":"week"})"),
            (std::vector<std::string>{R"({"SetDevice":"mac"})", R"({"SetMode":"week"})"}));  // no totals of the Mac

  // Another access drives a core of its own, known to it alone.
  EXPECT_EQ(core.call(core.access(), all), both);

  // A call whose answers held an error may have left the totals untaken.
  TotalsCore failing;
  // Both calls send SetDevice, because remember_totals ignores a call that gave an error result.
  failing.status = 500;
  const CoreAccess failing_access = failing.access();
  EXPECT_EQ(failing.call(failing_access, all), both);
  EXPECT_EQ(failing.call(failing_access, all), both);

  // A call that broke off leaves what the core shows unknown.
  TotalsCore refused;
  const CoreAccess refused_access = refused.access();
  EXPECT_EQ(refused.call(refused_access, all), both);
  // A failed view read returns after `shown` was set and the totals were taken, so the next call
  // still leaves SetDevice out.
  refused.view_text = std::unexpected("no core");
  EXPECT_EQ(refused.call(refused_access, all), mode_only);
  refused.on_update = [](std::string_view event) {
    return event.starts_with(R"({"SetMode")") ? CoreText(std::unexpected("busy")) : CoreText("[]");
  };
  // SetDevice is skipped, then SetMode is refused before `shown` is set again, so it stays reset.
  EXPECT_EQ(refused.call(refused_access, all), mode_only);
  refused.on_update = [](std::string_view) { return CoreText("[]"); };
  // With `shown` unknown, SetDevice is sent once more.
  EXPECT_EQ(refused.call(refused_access, all), both);
}

// A Data effect request with `id` and `kind`.
std::string data_request(int id, std::string_view kind) {
  // `kind` is inserted as given, so this helper suits plain kind names only.
  return "{\"effect\":{\"Data\":{\"kind\":\"" + std::string(kind) + "\"}},\"id\":" + std::to_string(id) + "}";
}

// Pending starts as [1,2]. Answering 2 pushes 3 and 4, so 4 is popped before 3, and 1 comes last:
// 2, 4, 3, 1.
TEST(AnswerEffectTest, NewestRequestsAreAnsweredFirst) {
  ScriptedCore core;
  // Start brings A (1) then B (2); answering B brings C (3) then D (4).
  core.on_update = [](std::string_view) {
    return CoreText("[" + data_request(1, "status") + "," + data_request(2, "setup") + "]");
  };
  core.on_resolve = [](std::uint32_t id, std::string_view) {
    return id == 2 ? CoreText("[" + data_request(3, "setup") + "," + data_request(4, "setup") + "]") : CoreText("[]");
  };
  const CoreAccess access = core.access();
  ToolCall call(access, 5.0);
  // A bare string event such as "Refresh" is sent the same way as an object event.
  ASSERT_TRUE(send(Value("Refresh"), call).has_value());
  std::vector<std::uint32_t> order;
  for (const auto& [id, text] : core.answers) order.push_back(id);
  EXPECT_THAT(order, ElementsAre(2, 4, 3, 1));
}

TEST(AnswerEffectTest, OnlyDataRequestsWithAUsableIdAreAnswered) {
  ScriptedCore core;
  // Only id 7 is answered. The others are negative, fractional, a string, or 2^32 (one past the
  // 32-bit maximum), or they lack a Data effect, an id or an object.
  const Value requests = json(R"([
    {"id":7,"effect":{"Data":{"kind":"progress"}}},
    {"id":-1,"effect":{"Data":{"kind":"status"}}},
    {"id":1.5,"effect":{"Data":{"kind":"status"}}},
    {"id":"3","effect":{"Data":{"kind":"status"}}},
    {"id":4294967296,"effect":{"Data":{"kind":"status"}}},
    {"id":8,"effect":{"Render":null}},
    {"id":9,"effect":{"Timer":{"ms":20000}}},
    {"id":10,"effect":{"Clipboard":{"text":"x"}}},
    {"id":11,"effect":{"System":{"kind":"relaunch"}}},
    {"effect":{"Data":{"kind":"status"}}},
    "Render", 5
  ])");
  const CoreAccess access = core.access();
  ToolCall call(access, 1717200000000.0);
  ASSERT_TRUE(answer_effect(requests, call).has_value());
  EXPECT_THAT(core.answers,
              ElementsAre(Pair(7, R"({"now_ms":1717200000000.0,"result":{"kind":"error","message":"unknown request"}})")));
  // "progress" is answered as an unknown request without asking the kit.
  EXPECT_TRUE(core.requests.empty());
  // Anything but an array holds no request.
  EXPECT_TRUE(answer_effect(json(R"({"id":1})"), call).has_value());
  EXPECT_EQ(core.answers.size(), 1u);
}

TEST(AnswerEffectTest, AnErrorOfTheCoreDropsThePendingRequests) {
  ScriptedCore core;
  // Request 2 is last in the array, so it is answered first. Its error ends the run, so request 1
  // is never answered; the one recorded answer is the attempt for 2.
  core.on_resolve = [](std::uint32_t id, std::string_view) {
    return id == 2 ? CoreText(std::unexpected("no pending request 2")) : CoreText("[]");
  };
  const Value requests = json("[" + data_request(1, "setup") + "," + data_request(2, "setup") + "]");
  const CoreAccess access = core.access();
  ToolCall call(access, 0);
  auto result = answer_effect(requests, call);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "no pending request 2");
  EXPECT_EQ(core.answers.size(), 1u);

  ScriptedCore garbled;
  // "nope" is not JSON, so parsing the reply to the first answer fails and stops the run after one
  // answer.
  garbled.on_resolve = [](std::uint32_t, std::string_view) { return CoreText("nope"); };
  const CoreAccess garbled_access = garbled.access();
  ToolCall garbled_call(garbled_access, 0);
  result = answer_effect(requests, garbled_call);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "expected ident at line 1 column 2");
  EXPECT_EQ(garbled.answers.size(), 1u);
}

}  // namespace
}  // namespace dwbkit::mcp
