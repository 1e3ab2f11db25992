#include "dwbkit/settings_files.h"

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <atomic>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "collector/testing/unprivileged.h"
#include "dwbkit/history_export.h"
#include "dwbkit/outbox.h"
#include "dwbkit/testing/offline_kit.h"
#include "dwbkit/testing/request_fixture.h"
#include "util/atomic_file.h"
#include "util/testing/file_names.h"

namespace dwbkit {
namespace {

namespace fs = std::filesystem;
using catalog::Category;
using catalog::Focus;
using testing::RequestFixture;

std::string read(const fs::path& path) { return util::read_file(path).value_or("<missing>"); }

// Every name in `folder` but the resolver's cache, which the fixture's kit
// makes on its own time: a temporary file left behind shows, whatever its name.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> out = util::testing::file_names(folder);
  for (const char* cache : {"icons", "meta.json", "meta.version"}) out.erase(cache);
  return out;
}

// The query value of `json`, percent-encoded where form decoding would
// change it.
std::string encode(std::string_view json) {
  std::string out;
  for (char c : json) {
    if (c == '+' || c == '&' || c == '%' || c == '=' || c == ' ') {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      out += c;
    }
  }
  return out;
}

TEST(SettingsFiles, FileFormat) {
  EXPECT_EQ(format_groups({}), "{}");
  EXPECT_EQ(format_overrides({}), "{}");
  EXPECT_EQ(format_groups({{Category::kGames, Focus::kDistracting}, {Category::kSocial, Focus::kNeutral}}),
            "{\n  \"social\": \"neutral\",\n  \"games\": \"distracting\"\n}");
  EXPECT_EQ(format_overrides({{"mac:com.b", Category::kOther}, {"com.a\"\n", Category::kSocial}}),
            "{\n  \"com.a\\\"\\n\": \"social\",\n  \"mac:com.b\": \"other\"\n}");
}

TEST(SettingsFiles, LoadingIsAllOrNothing) {
  struct Case {
    const char* text;
    GroupMap groups;
  };
  const Case cases[] = {
      {"{}", {}},
      {" \n{ \"social\" : \"neutral\" }\n\t", {{Category::kSocial, Focus::kNeutral}}},
      {R"({"social":"neutral","games":"productive","social":"distracting"})",
       {{Category::kSocial, Focus::kDistracting}, {Category::kGames, Focus::kProductive}}},
      {R"({"social media":"neutral","games":"productive"})", {}},
      {R"({"Social":"neutral"})", {}},
      {R"({"social":"Neutral"})", {}},
      {R"({"social":null})", {}},
      {R"({"social":{"neutral":null}})", {}},
      {R"({"social":"neutral"} x)", {}},
      {R"({"social":"neutral"}{})", {}},
      {R"(["social","neutral"])", {}},
      {"", {}},
      {"{\"social\":\"neutral\"", {}},
  };
  util::testing::TempDir data;
  EXPECT_EQ(load_groups(data.path()), GroupMap{});  // no file
  for (const auto& c : cases) {
    ASSERT_TRUE(util::write_file_atomically(groups_path(data.path()), c.text));
    EXPECT_EQ(load_groups(data.path()), c.groups) << c.text;
  }

  EXPECT_EQ(load_overrides(data.path()), OverrideMap{});  // no file
  ASSERT_TRUE(
      util::write_file_atomically(overrides_path(data.path()), R"({"b":"games","mac:a":"social","b":"other"})"));
  EXPECT_EQ(load_overrides(data.path()), (OverrideMap{{"b", Category::kOther}, {"mac:a", Category::kSocial}}));
  ASSERT_TRUE(util::write_file_atomically(overrides_path(data.path()), R"({"b":"games","mac:a":"productive"})"));
  EXPECT_EQ(load_overrides(data.path()), OverrideMap{});  // a class is not a category
}

TEST(OverridesRequest, NoFilesGiveEmptyMaps) {
  RequestFixture f;
  EXPECT_EQ(f.ask("/api/overrides"),
            (Reply{200, "application/json", R"({"editable":true,"groups":{},"overrides":{}})"}));
}

TEST(OverridesRequest, SaveWritesFilesInCatalogOrderAndRepliesInByteOrder) {
  RequestFixture f;
  const Reply r = f.ask("/api/overrides/save?groups=" + encode(R"({"system":"neutral","social":"distracting"})") +
                        "&map=" + encode(R"({"mac:com.b":"games","com.a":"social"})"));
  EXPECT_EQ(r, (Reply{200, "application/json",
                      R"({"editable":true,"groups":{"social":"distracting","system":"neutral"},)"
                      R"("overrides":{"com.a":"social","mac:com.b":"games"}})"}));
  EXPECT_EQ(read(groups_path(f.data)), "{\n  \"social\": \"distracting\",\n  \"system\": \"neutral\"\n}");
  EXPECT_EQ(read(overrides_path(f.data)), "{\n  \"com.a\": \"social\",\n  \"mac:com.b\": \"games\"\n}");
  EXPECT_EQ(names_in(f.data), (std::set<std::string>{"groups.json", "overrides.json"}));

  // "games" sorts before "social" in the reply but after it in the file.
  const Reply again = f.ask("/api/overrides/save?map={}&groups=" + encode(R"({"social":"neutral","games":"productive"})"));
  EXPECT_EQ(again.body, R"({"editable":true,"groups":{"games":"productive","social":"neutral"},"overrides":{}})");
  EXPECT_EQ(read(groups_path(f.data)), "{\n  \"social\": \"neutral\",\n  \"games\": \"productive\"\n}");
  EXPECT_EQ(read(overrides_path(f.data)), "{}");

  // Without groups the groups file stays as it is.
  f.ask("/api/overrides/save?map=" + encode(R"({"x":"other"})"));
  EXPECT_EQ(read(groups_path(f.data)), "{\n  \"social\": \"neutral\",\n  \"games\": \"productive\"\n}");
  EXPECT_EQ(f.ask("/api/overrides").body,
            R"({"editable":true,"groups":{"games":"productive","social":"neutral"},"overrides":{"x":"other"}})");
  EXPECT_EQ(names_in(f.data), (std::set<std::string>{"groups.json", "overrides.json"}));
}

TEST(OverridesRequest, FormDecodingOfTheMap) {
  RequestFixture f;
  // An unencoded "+" arrives as a blank; %2B is a plus sign.
  EXPECT_EQ(f.ask(R"(/api/overrides/save?map={"a+b":"social","c%2Bd":"games"})").body,
            R"({"editable":true,"groups":{},"overrides":{"a b":"social","c+d":"games"}})");
  EXPECT_EQ(f.ask("/api/overrides/save?map=%7B%22k%22%3A%22reading%22%7D&map=%7B%7D").body,
            R"({"editable":true,"groups":{},"overrides":{"k":"reading"}})");
}

TEST(OverridesRequest, RefusedSavesChangeNoFile) {
  struct Case {
    std::string query;
    const char* body;
  };
  const std::string good_map = "map=" + encode(R"({"com.a":"social"})");
  const Case cases[] = {
      {"", R"({"error":"bad map"})"},
      {"groups={}", R"({"error":"bad map"})"},
      {"map=" + encode(R"({"com.a":null})"), R"({"error":"bad map"})"},
      {"map=" + encode(R"({"com.a":"Social"})"), R"({"error":"bad map"})"},
      {"map=" + encode(R"({"com.a":"social"} trailing)"), R"({"error":"bad map"})"},
      {"map=%ff", R"({"error":"bad map"})"},
      {"map=[]&groups={}", R"({"error":"bad map"})"},
      {good_map + "&groups=" + encode(R"({"social":"busy"})"), R"({"error":"bad groups"})"},
      {good_map + "&groups=", R"({"error":"bad groups"})"},
      {good_map + "&groups=" + encode(R"({"social media":"neutral"})"), R"({"error":"bad groups"})"},
  };
  RequestFixture f;
  for (const auto& c : cases) {
    ASSERT_TRUE(util::write_file_atomically(groups_path(f.data), "old groups"));
    ASSERT_TRUE(util::write_file_atomically(overrides_path(f.data), "old overrides"));
    EXPECT_EQ(f.ask("/api/overrides/save?" + c.query), (Reply{400, "application/json", c.body})) << c.query;
    EXPECT_EQ(read(groups_path(f.data)), "old groups");
    EXPECT_EQ(read(overrides_path(f.data)), "old overrides");
  }
}

TEST(OverridesRequest, FailedSaves) {
  const std::string query = "/api/overrides/save?map=" + encode(R"({"com.a":"social"})") +
                            "&groups=" + encode(R"({"games":"neutral"})");
  const Reply failed{500, "application/json", R"({"error":"could not save"})"};
  // A folder that is not empty in a file's place cannot be replaced.
  auto block = [](const fs::path& file) {
    fs::create_directories(file);
    ASSERT_TRUE(util::write_file_atomically(file / "x", "x"));
  };
  {
    // The groups file cannot be replaced: the overrides file is not touched.
    RequestFixture f;
    block(groups_path(f.data));
    EXPECT_EQ(f.ask(query), failed);
    EXPECT_TRUE(fs::is_directory(groups_path(f.data)));
    EXPECT_FALSE(fs::exists(overrides_path(f.data)));
  }
  {
    // The overrides file cannot be replaced: the groups file stays saved.
    RequestFixture f;
    block(overrides_path(f.data));
    EXPECT_EQ(f.ask(query), failed);
    EXPECT_EQ(read(groups_path(f.data)), "{\n  \"games\": \"neutral\"\n}");
    EXPECT_TRUE(fs::is_directory(overrides_path(f.data)));
  }
}

// Saves of one file from many threads at once take turns: the file always
// loads, holding one of the saved maps, and no save fails.
// A FIFO in a settings file's place must not hold the readers for good (the
// outbox reads the settings under the store lock, so ticks would stop too).
// Run in a child with an alarm, so that a hang fails instead of stalling.
TEST(SettingsFiles, FifosReadAsEmptyMapsWithoutWaiting) {
  testing::OfflineKit f;
  ASSERT_EQ(::mkfifo(overrides_path(f.data).c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(groups_path(f.data).c_str(), 0600), 0);
  auto out = collector::testing::run_in_child([&] {
    ::alarm(20);
    std::string got = f.ask("/api/overrides").body;
    const Reply exported = f.ask("/api/export-history");
    // GCC 12 warns falsely on "..." + a std::string temporary (-Wrestrict, GCC bug 105651).
    got += fmt::format(" {}", exported.status);
    auto params = outbox::parse_params(R"({"mac_id":"M1"})");
    const auto page = outbox::pending(*params, KitRef(*f.kit));
    got += fmt::format(" {}", page.find("records")->as_array().size());
    return got;
  });
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(*out, R"({"editable":true,"groups":{},"overrides":{}} 200 1)");
}

TEST(SettingsFiles, ConcurrentSavesLeaveOneWholeMap) {
  util::testing::TempDir tmp;
  const fs::path& data = tmp.path();
  std::vector<OverrideMap> maps;
  for (int t = 0; t < 8; ++t) {
    OverrideMap m;
    // Maps of different lengths, so that a mix of two would not parse.
    for (int i = 0; i <= t * 7; ++i) m.emplace("com.app" + std::to_string(t) + "." + std::to_string(i), Category::kGames);
    maps.push_back(std::move(m));
  }
  ASSERT_TRUE(save_overrides(data, maps[0]));
  std::atomic<int> failures{0};
  std::atomic<int> bad_loads{0};
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) {
      if (std::find(maps.begin(), maps.end(), load_overrides(data)) == maps.end()) ++bad_loads;
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < 12; ++i) {
        if (!save_overrides(data, maps[t])) ++failures;
        if (!save_groups(data, {{Category::kSocial, t % 2 ? Focus::kNeutral : Focus::kDistracting}})) ++failures;
      }
    });
  }
  for (auto& w : writers) w.join();
  done = true;
  reader.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(bad_loads, 0);
  EXPECT_NE(std::find(maps.begin(), maps.end(), load_overrides(data)), maps.end());
  EXPECT_EQ(load_groups(data).size(), 1u);
}

}  // namespace
}  // namespace dwbkit
