// The protocol, line in and line out: the exact reply bytes for the four
// methods, the tool definitions, the errors, and the lines that get none.
#include "dwbkit/mcp/protocol.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dwbkit/mcp/testing/scripted_core.h"

namespace dwbkit::mcp {
namespace {

using testing::CoreText;
using testing::ScriptedCore;

// The null pointer marks a case that must write nothing. expect_replies tests for it by comparing
// pointers, not text.
constexpr const char* kNoReply = nullptr;

// One input line and the exact bytes of its reply. The reply is a raw pointer, so its text must
// live until expect_replies returns.
struct LineCase {
  std::string line;
  const char* reply;  // kNoReply when nothing is written
};

// Every case uses the same core, so its events add up across cases. SCOPED_TRACE adds the input
// line to any failure. ASSERT_TRUE returns from this helper, so the cases after a missing reply
// are not checked.
void expect_replies(const std::vector<LineCase>& cases, ScriptedCore& core) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    const auto reply = reply_line(c.line, core.access());
    if (c.reply == kNoReply) {
      EXPECT_EQ(reply, std::nullopt);
    } else {
      ASSERT_TRUE(reply.has_value());
      EXPECT_EQ(*reply, c.reply);
    }
  }
}

// The id is echoed whatever its kind, with the keys of an object id sorted. "jsonrpc" is written
// as "2.0" even when "1.0" is given. Method names match exactly, so "Ping" and "pings" fail. A
// missing or numeric method gives an empty name, and a quote and line break in a name come back
// escaped.
TEST(ReplyLineTest, MethodsAndIds) {
  ScriptedCore core;
  expect_replies(
      {
          {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", R"({"id":1,"jsonrpc":"2.0","result":{}})"},
          {R"({"id":"a-1","method":"ping","params":{"x":1}})", R"({"id":"a-1","jsonrpc":"2.0","result":{}})"},
          {R"({"id":null,"method":"ping"})", R"({"id":null,"jsonrpc":"2.0","result":{}})"},
          {R"({"id":{"b":[1,2.5],"a":true},"method":"ping"})",
           R"({"id":{"a":true,"b":[1,2.5]},"jsonrpc":"2.0","result":{}})"},
          {R"({"id":-7,"jsonrpc":"1.0","method":"ping"})", R"({"id":-7,"jsonrpc":"2.0","result":{}})"},
          // A key given twice keeps its last value.
          {R"({"id":1,"id":2,"method":"ping"})", R"({"id":2,"jsonrpc":"2.0","result":{}})"},
          {R"({"id":1,"method":"Ping"})",
           R"({"error":{"code":-32601,"message":"unknown method Ping"},"id":1,"jsonrpc":"2.0"})"},
          {R"({"id":1,"method":"pings"})",
           R"({"error":{"code":-32601,"message":"unknown method pings"},"id":1,"jsonrpc":"2.0"})"},
          {R"({"id":2,"method":"server/discover"})",
           R"({"error":{"code":-32601,"message":"unknown method server/discover"},"id":2,"jsonrpc":"2.0"})"},
          {R"({"id":1,"method":"resources/list"})",
           R"({"error":{"code":-32601,"message":"unknown method resources/list"},"id":1,"jsonrpc":"2.0"})"},
          {R"({"id":3})", R"({"error":{"code":-32601,"message":"unknown method "},"id":3,"jsonrpc":"2.0"})"},
          {R"({"id":3,"method":5})", R"({"error":{"code":-32601,"message":"unknown method "},"id":3,"jsonrpc":"2.0"})"},
          {R"({"id":4,"method":"tëst\"\n"})",
           "{\"error\":{\"code\":-32601,\"message\":\"unknown method tëst\\\"\\n\"},\"id\":4,\"jsonrpc\":\"2.0\"}"},
          // No "id": a notification, whatever its method; values that are not objects.
          {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", kNoReply},
          {R"({"method":"tools/list"})", kNoReply},
          {R"([{"id":1,"method":"ping"}])", kNoReply},
          {"42", kNoReply},
          {R"("ping")", kNoReply},
          {"null", kNoReply},
          {"", kNoReply},
          {" \t ", kNoReply},
          {"\u00a0\u3000", kNoReply},
      },
      core);
  // None of these lines is a "tools/call", so none of them may reach the core.
  EXPECT_TRUE(core.events.empty());
}

TEST(ReplyLineTest, LinesThatAreNotJsonGetTheReadersFault) {
  ScriptedCore core;
  const auto fault = [](std::string_view message) {
    return R"({"error":{"code":-32700,"message":")" + std::string(message) + R"("},"id":null,"jsonrpc":"2.0"})";
  };
  // 129 nested arrays go past the reader's depth limit, and the fault is reported at column 129.
  // The 128 levels at the end of this test still parse.
  const std::string deep = std::string(129, '[') + std::string(129, ']');
  const std::string cases[][2] = {
      {"x", "expected value at line 1 column 1"},
      {R"({"id":1,"method":"ping",})", "trailing comma at line 1 column 25"},
      {R"({"id":1,"method":"ping"} x)", "trailing characters at line 1 column 26"},
      {R"({"id":1,"method":"ping"}})", "trailing characters at line 1 column 25"},
      {deep, "recursion limit exceeded at line 1 column 129"},
      {R"({"id":"é","method":"ping"]})", "expected `,` or `}` at line 1 column 27"},
      // Lone surrogates: a client waits for its own time-out, as the id is unknown.
      {R"({"id":1,"method":"\ud800"})", "unexpected end of hex escape at line 1 column 25"},
      {R"({"id":1,"method":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 24"},
      {R"({"id":1,"method":"ping")", "EOF while parsing an object at line 1 column 23"},
      {R"({"id":1,"method":"pi)", "EOF while parsing a string at line 1 column 20"},
      {R"({id:1})", "key must be a string at line 1 column 2"},
      {"{\"id\":\"a\tb\"}", "control character (\\\\u0000-\\\\u001F) found while parsing a string at line 1 column 9"},
      {R"({"id":1e999})", "number out of range at line 1 column 11"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
  };
  std::vector<LineCase> table;
  std::vector<std::string> replies;
  // table keeps c_str() pointers into replies. Reserving first means push_back never reallocates,
  // so the earlier pointers stay valid.
  replies.reserve(std::size(cases));
  for (const auto& c : cases) {
    replies.push_back(fault(c[1]));
    table.push_back({c[0], replies.back().c_str()});
  }
  expect_replies(table, core);
  // 128 levels are read.
  const std::string deepest = std::string(128, '[') + std::string(128, ']');
  // 128 levels parse, but the value is an array, not an object, so there is no reply rather than a
  // fault.
  EXPECT_EQ(reply_line(deepest, core.access()), std::nullopt);
}

TEST(ReplyLineTest, InitializeEchoesTheHostsVersion) {
  ScriptedCore core;
  // Must match kInstructions byte for byte. The escaping of the apostrophes does not change the
  // text.
  const std::string rest =
      R"("capabilities":{"tools":{}},"instructions":"Screen time from Dwellbook on this Mac: the iPhone's and the Mac's )"
      R"(app use, kept beyond Apple's four weeks. Times are as the app shows them. Website time on the iPhone isn't )"
      R"(included.","protocolVersion":)";
  const std::string tail = R"(,"serverInfo":{"name":"dwellbook","title":"Dwellbook","version":"0.1.0"}}})";
  // The host's version comes back whenever it is a string, even "any text". A missing "params" or
  // a numeric version gives the default "2025-06-18". The joined strings are temporaries, but they
  // last until this call ends, so their c_str() pointers stay valid throughout.
  expect_replies(
      {
          {R"({"id":0,"method":"initialize","params":{"protocolVersion":"2025-03-26","capabilities":{}}})",
           (R"({"id":0,"jsonrpc":"2.0","result":{)" + rest + R"("2025-03-26")" + tail).c_str()},
          {R"({"id":0,"method":"initialize","params":{"protocolVersion":"any text"}})",
           (R"({"id":0,"jsonrpc":"2.0","result":{)" + rest + R"("any text")" + tail).c_str()},
          {R"({"id":0,"method":"initialize"})",
           (R"({"id":0,"jsonrpc":"2.0","result":{)" + rest + R"("2025-06-18")" + tail).c_str()},
          {R"({"id":0,"method":"initialize","params":{"protocolVersion":20250618}})",
           (R"({"id":0,"jsonrpc":"2.0","result":{)" + rest + R"("2025-06-18")" + tail).c_str()},
      },
      core);
}

TEST(ReplyLineTest, ToolsListHasBothDefinitions) {
  ScriptedCore core;
  // The same three period properties appear in both schemas. In get_app_usage, "app" is written
  // before them because the keys are sorted.
  const std::string period =
      R"("date":{"description":"A day in the period, YYYY-MM-DD. Default: today.","type":"string"},)"
      R"("device":{"description":"Whose screen time: the iPhone, this Mac, or both together. Default: iphone.",)"
      R"("enum":["iphone","mac","all"],"type":"string"},)"
      R"("period":{"description":"A day, a week (Monday to Sunday), a calendar month, or everything recorded. )"
      R"(Default: day.","enum":["day","week","month","all"],"type":"string"})";
  const std::string expected =
      R"({"id":9,"jsonrpc":"2.0","result":{"tools":[)"
      R"({"annotations":{"openWorldHint":false,"readOnlyHint":true},"description":"Screen time for a day, week, )"
      R"(month or everything recorded: the total and daily average with the change from the period before, time per )"
      R"(category, the most used apps, time per day (or per hour for a day), the parts of the day, and on the iPhone )"
      R"(pickups. Call it again with other dates or periods to compare.","inputSchema":{"properties":{)" +
      period +
      R"(},"type":"object"},"name":"get_screen_time","title":"Screen time for a period"},)"
      R"({"annotations":{"openWorldHint":false,"readOnlyHint":true},"description":"How long one app was used in a )"
      R"(day, week, month or everything recorded, its share of the total, its category, when in the day it's used )"
      R"(most, and how often it was the first app opened after a pickup.","inputSchema":{"properties":{)"
      R"("app":{"description":"The app's name, or part of it (e.g. \"Instagram\").","type":"string"},)" +
      period + R"(},"required":["app"],"type":"object"},"name":"get_app_usage","title":"One app's screen time"}]}})";
  expect_replies({{R"({"id":9,"method":"tools/list"})", expected.c_str()}}, core);
}

TEST(ReplyLineTest, ToolCalls) {
  ScriptedCore core;
  // The dashboard the scripted core gives for each query. Both tools' replies below are written
  // from it.
  core.dash = R"({"hero":{"label":"Screen Time","value":"2h","delta":""},)"
              R"("list":{"rows":[{"name":"Safari","sub":"Reading","dur":"2h"}]}})";
  // The text is spliced in raw, so the \n pairs in the expected texts stay as the two characters a
  // JSON writer produces for a line break.
  const auto result = [](std::string_view id, std::string_view text, bool is_error) {
    return R"({"id":)" + std::string(id) + R"(,"jsonrpc":"2.0","result":{"content":[{"text":")" + std::string(text) +
           R"(","type":"text"}],"isError":)" + (is_error ? "true" : "false") + "}}";
  };
  // Case 2 finds Safari from "SAF" on the Mac. Cases 3 and 4 are a blank "app" and arguments given
  // as a string. Cases 5 to 7 are a wrong-case name, no params and an array name. Case 8 is a bad
  // date, reported as an error by the query.
  const std::string replies[] = {
      result("1", R"(Screen time · iPhone · Today\nScreen Time: 2h\nMost used (1 apps, top 1):\n1. Safari (Reading) 2h)",
             false),
      result("2", "Mac · Today\\nSafari: 2h (rank 1 of 1), 100% of the total, category Reading", false),
      result("3", "Give an app's name.", false),
      result("4", "Give an app's name.", false),
      result("5", "unknown tool", true),
      result("6", "unknown tool", true),
      result("7", "unknown tool", true),
      result("8", "date must be YYYY-MM-DD, got 2024-13-01", true),
  };
  // Five calls start the core: cases 1 to 4 and 8. Cases 3 and 4 count because the query runs
  // before the app name is checked, and case 8 fails only inside the query.
  expect_replies(
      {
          {R"({"id":1,"method":"tools/call","params":{"name":"get_screen_time"}})", replies[0].c_str()},
          {R"({"id":2,"method":"tools/call","params":{"name":"get_app_usage","arguments":{"app":"SAF","device":"mac"}}})",
           replies[1].c_str()},
          {R"({"id":3,"method":"tools/call","params":{"name":"get_app_usage","arguments":{"app":"   "}}})",
           replies[2].c_str()},
          {R"({"id":4,"method":"tools/call","params":{"name":"get_app_usage","arguments":"Safari"}})",
           replies[3].c_str()},
          {R"({"id":5,"method":"tools/call","params":{"name":"Get_Screen_Time"}})", replies[4].c_str()},
          {R"({"id":6,"method":"tools/call"})", replies[5].c_str()},
          {R"({"id":7,"method":"tools/call","params":{"name":["get_screen_time"]}})", replies[6].c_str()},
          {R"({"id":8,"method":"tools/call","params":{"name":"get_app_usage","arguments":{"app":"x","date":"2024-13-01"}}})",
           replies[7].c_str()},
      },
      core);
  // Unknown tools never reach the core; every other call starts it afresh.
  EXPECT_EQ(std::count_if(core.events.begin(), core.events.end(),
                          [](const std::string& e) { return e.starts_with(R"({"Start")"); }),
            5);
}

// The query's failure text is passed on unchanged with "isError" true, even though the blank "app"
// would otherwise give "Give an app's name.".
TEST(ReplyLineTest, AFailingQueryComesBeforeTheMissingAppName) {
  ScriptedCore core;
  // Setting view_text to an error makes the query fail, so the test reaches call_tool's error path
  // without needing a bad date.
  core.view_text = std::unexpected("view: no model");
  expect_replies({{R"({"id":1,"method":"tools/call","params":{"name":"get_app_usage","arguments":{"app":" "}}})",
                   R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"view: no model","type":"text"}],)"
                   R"("isError":true}})"}},
                 core);
}

}  // namespace
}  // namespace dwbkit::mcp
