// The three core functions through the C interface. The app core is one per
// process, so every test here runs its calls in a fresh child process; this
// process itself never calls them.
#include <gtest/gtest.h>

#include <string>

#include "collector/testing/unprivileged.h"
#include "dwbkit/core_reply.h"
#include "dwbkit/include/dwbkit.h"
#include "shared/app/model.h"
#include "shared/view/build.h"
#include "shared/view/write.h"

namespace dwbkit {
namespace {

using collector::testing::run_in_child;

// The reply text, released again.
std::string take(char* reply) {
  std::string out = reply;
  dwb_free_string(reply);
  return out;
}

TEST(CoreFunctions, FirstCallsOfAFreshProcessBeforeInit) {
  auto out = run_in_child([] {
    // The view of the default model: Turkish, nothing loaded.
    std::string log = take(dwb_core_view()) + "\n";
    log += take(dwb_core_update("\"Refresh\"")) + "\n";
    log += take(dwb_core_view());
    return log;
  });
  ASSERT_TRUE(out) << out.error();
  const std::string default_view = "{\"ok\":" + shared::view::write_view_model(shared::view::build({})) + "}";
  EXPECT_TRUE(default_view.starts_with(R"({"ok":{"locale":"tr","t":{)")) << default_view;
  // The week of 1970-01-01 in UTC, widened by the fetch window; then the
  // status, the setup facts and the first progress poll. No Render.
  const std::string refresh =
      R"({"ok":[{"id":0,"effect":{"Data":{"kind":"events","device":"ios",)"
      R"("start":"1969-12-21T00:00:00.000Z","end":"1970-01-05T00:00:00.000Z"}}},)"
      R"({"id":1,"effect":{"Data":{"kind":"status"}}},{"id":2,"effect":{"Data":{"kind":"setup"}}},)"
      R"({"id":3,"effect":{"Timer":{"ms":500.0}}}]})";
  const std::string want = default_view + "\n" + refresh + "\n";
  ASSERT_TRUE(out->starts_with(want)) << *out;
  // The fetch marks the view refreshing.
  EXPECT_NE(out->find(R"("refreshing":true)", want.size()), std::string::npos);
}

TEST(CoreFunctions, ErrorForms) {
  auto out = run_in_child([] {
    std::string log;
    log += take(dwb_core_update("\xff\xfe")) + "\n";      // not UTF-8: the empty text
    log += take(dwb_core_update(nullptr)) + "\n";
    log += take(dwb_core_update(R"({"SetMode":"year"})")) + "\n";
    log += take(dwb_core_update("\"Refresh\"")) + "\n";  // ids 0-3
    log += take(dwb_core_resolve(3, "{}")) + "\n";       // a timer answer without now_ms
    log += take(dwb_core_resolve(3, R"({"now_ms":1})")) + "\n";
    log += take(dwb_core_resolve(5, nullptr)) + "\n";
    log += take(dwb_core_resolve(1, R"({"now_ms":1,"result":{"kind":"status"}})"));
    return log;
  });
  ASSERT_TRUE(out) << out.error();
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= out->size();) {
    const std::size_t nl = std::min(out->find('\n', at), out->size());
    lines.push_back(out->substr(at, nl - at));
    at = nl + 1;
  }
  ASSERT_EQ(lines.size(), 8u) << *out;
  EXPECT_TRUE(lines[0].starts_with(R"({"err":"could not deserialize event: )")) << lines[0];
  EXPECT_EQ(lines[1], lines[0]);
  EXPECT_TRUE(lines[2].starts_with(R"({"err":"could not deserialize event: )")) << lines[2];
  EXPECT_TRUE(lines[3].starts_with(R"({"ok":[{"id":0,)")) << lines[3];
  EXPECT_EQ(lines[4], R"({"err":"could not deserialize provided effect output: missing field `now_ms`"})");
  EXPECT_EQ(lines[5], R"({"err":"could not process response: Request with id 3 not found."})");
  EXPECT_EQ(lines[6], R"({"err":"could not process response: Request with id 5 not found."})");
  // An answer that completes nothing yet asks for nothing more.
  EXPECT_EQ(lines[7], R"({"ok":[]})");
}

TEST(CoreReply, OkTextGoesInUnchangedErrTextIsEscaped) {
  EXPECT_EQ(to_c_reply(std::string(R"([{"id":0}])")), R"({"ok":[{"id":0}]})");
  // The success text is not checked or re-encoded, even when it is no JSON.
  EXPECT_EQ(to_c_reply(std::string("not \"json\"")), "{\"ok\":not \"json\"}");
  EXPECT_EQ(to_c_reply(std::unexpected(std::string("a \"quoted\"\nline"))), R"({"err":"a \"quoted\"\nline"})");
}

}  // namespace
}  // namespace dwbkit
