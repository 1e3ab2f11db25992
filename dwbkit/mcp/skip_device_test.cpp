// Leaving SetDevice out when the core shows already what it would set (see
// query() in headless.h) must not change a report: a sequence of tool calls
// on the real core and kit over a collected history, each made once by an
// access that remembers the calls before (and may leave SetDevice out) and
// once more by a fresh access (which always sends it), gives the same view
// model both times.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "dwbkit/kit_state.h"
#include "dwbkit/mcp/headless.h"
#include "dwbkit/mcp/testing/history_fixture.h"
#include "dwbkit/request.h"
#include "shared/native/entry_points.h"
#include "util/testing/temp_dir.h"

namespace dwbkit::mcp {
namespace {

TEST(SkipDeviceTest, ReportsAreThoseOfTheFullSequence) {
  util::testing::TempDir tmp;
  testing::FixtureOptions options;
  options.weeks = 3;
  const auto fixture = testing::write_history_fixture(tmp.path(), options);
  KitState kit(fixture.data, "us");
  shared::native::AppCore app;
  double now = testing::kFixtureEnd * 1000.0;

  const auto make_access = [&] {
    CoreAccess access;
    access.update = [&](std::string_view event) { return shared::native::update(app, event); };
    access.resolve = [&](std::uint32_t id, std::string_view output) { return shared::native::resolve(app, id, output); };
    access.view = [&] { return shared::native::view(app); };
    access.request = [&](std::string_view text) { return dwbkit::request(text, KitRef(kit)); };
    access.now_ms = [&] { return now; };
    access.zone = [] { return std::string("Europe/Berlin"); };
    return access;
  };
  CoreAccess remembering = make_access();
  int set_device = 0;
  remembering.update = [&, update = remembering.update](std::string_view event) {
    set_device += event.starts_with(R"({"SetDevice")");
    return update(event);
  };

  const char* calls[] = {
      R"({"device":"all","period":"all"})",    R"({"device":"all","period":"all"})",
      R"({"device":"all","period":"week","date":"2024-05-20"})", R"({"device":"all","period":"week"})",
      R"({"device":"ios","period":"week","date":"2024-05-20"})", R"({"device":"ios","period":"week","date":"2024-05-13"})",
      R"({"device":"mac","period":"day"})",    R"({"device":"mac","period":"day","date":"2024-05-29"})",
      R"({"device":"ios","period":"all"})",    R"({"device":"ios","period":"all"})",
      R"({"device":"all","period":"month"})",  R"({"device":"all","period":"month","date":"2024-04-01"})",
  };
  int made = 0;
  for (int round = 0; round < 2; ++round) {
    for (const char* arguments : calls) {
      SCOPED_TRACE(arguments);
      const auto args = util::json::parse(arguments).value();
      const auto remembered = query(args, remembering);
      ASSERT_TRUE(remembered.has_value()) << remembered.error();
      ++made;
      const auto full = query(args, make_access());
      ASSERT_TRUE(full.has_value()) << full.error();
      EXPECT_EQ(util::json::write(*remembered), util::json::write(*full));
      now += 60'000;
    }
    now += 600'000;  // the hour totals grow old between the rounds
  }
  EXPECT_GE(made - set_device, 4);  // the calls that left SetDevice out
}

}  // namespace
}  // namespace dwbkit::mcp
