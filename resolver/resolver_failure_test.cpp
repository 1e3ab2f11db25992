// What a resolve run keeps when lookups, downloads or tools fail, and how
// runs behave when several callers meet.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <future>
#include <latch>
#include <thread>

#include "resolver/testing/resolver_fixture.h"
#include "util/thread_pool.h"

namespace resolver {
namespace {

using namespace std::chrono_literals;
using testing::RecordedRequest;
using testing::Reply;

class ResolveFailures : public testing::ResolverFixture {};

Reply status(int code, std::chrono::milliseconds delay = 0ms) { return Reply{code, "", {}, delay, false}; }

// A failed lookup or download is answered for now but never saved, and
// asked again once its time in memory is over (here at once); an answer
// that simply lacks the app is final.
TEST_F(ResolveFailures, PassingFailuresAreNotKept) {
  store.add_app("com.example.known", "Known", "Games");
  store.add_app("com.example.flaky", "Flaky", "Games");
  store.add_app("com.apple.mobiletimer", "Clock store", "Utilities");
  const struct {
    const char* name;
    std::function<std::optional<Reply>(const RecordedRequest&)> lookup;
    std::optional<Reply> artwork;
  } cases[] = {
      {"server error", [](const RecordedRequest&) { return std::optional(status(503)); }, std::nullopt},
      {"time-out", [](const RecordedRequest&) { return std::optional(status(200, 1000ms)); }, std::nullopt},
      {"not json", [](const RecordedRequest&) { return std::optional(Reply{200, "<html>", {}, 0ms, false}); }, std::nullopt},
      {"artwork 500", nullptr, status(500)},
      {"artwork time-out", nullptr, status(200, 1000ms)},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(data);
    store.set_lookup_hook(c.lookup);
    for (const char* id : {"com.example.flaky", "com.apple.mobiletimer"}) {
      if (c.artwork) {
        store.set_reply("/art/" + std::string(id) + ".png", *c.artwork);
      } else {
        store.set_reply("/art/" + std::string(id) + ".png", Reply{200, "art", {}, 0ms, false});
      }
    }
    Settings s = settings(DWB_SIPS_PATH);
    s.request_timeout = 150ms;
    s.passing_kept = 0ms;
    auto r = std::move(Resolver::open(data, "us", s).value());
    auto first = r->resolve(keys({"com.example.flaky", "com.apple.ClockAngel", "com.example.absent"}));
    if (c.artwork) {
      EXPECT_EQ(first[0].second, (Meta{"Flaky", "Games", false, false})) << c.name;
    } else {
      EXPECT_EQ(first[0].second, Meta::plain("com.example.flaky", "Other")) << c.name;
    }
    EXPECT_EQ(first[1].second, Meta::plain("Clock (alarm)", "Utilities")) << c.name;
    EXPECT_FALSE(r->cached("com.example.flaky")) << c.name;
    EXPECT_FALSE(r->cached("com.apple.ClockAngel")) << c.name;
    EXPECT_EQ(r->progress(), (Progress{0, 0})) << c.name;
    if (!c.artwork) {
      // Only a real answer ("absent" was in a batch the store answered) is final.
      EXPECT_FALSE(r->cached("com.example.absent")) << c.name;
    }

    // The store recovers: the same keys are asked again, in this process.
    store.set_lookup_hook(nullptr);
    for (const char* id : {"com.example.flaky", "com.apple.mobiletimer"}) {
      store.set_reply("/art/" + std::string(id) + ".png", Reply{200, "art", {}, 0ms, false});
    }
    auto second = r->resolve(keys({"com.example.flaky", "com.apple.ClockAngel", "com.example.absent"}));
    EXPECT_EQ(second[0].second, (Meta{"Flaky", "Games", false, true})) << c.name;
    EXPECT_EQ(second[1].second, (Meta{"Clock (alarm)", "Utilities", false, true})) << c.name;
    EXPECT_EQ(r->cached("com.example.absent"), Meta::plain("com.example.absent", "Other")) << c.name;
  }
}

// A network that accepts and never answers, or hangs up: a run makes no
// request after the first that finds no network, so it costs one time limit;
// a caller waiting meanwhile and every later caller are answered from memory
// without a run; nothing of it is saved, so a later launch names the apps.
TEST_F(ResolveFailures, ANetworkThatNeverAnswersCostsOneRunAndIsHeldFromMemory) {
  std::vector<std::string> store_ids;  // two batches
  for (int i = 0; i < 45; ++i) {
    store_ids.push_back("com.example.u" + std::to_string(i));
    // GCC 12 warns falsely on "..." + a std::string temporary (-Wrestrict, GCC bug 105651).
    store.add_app(store_ids.back(), fmt::format("U{}", i), "Games");
  }
  const std::vector<std::string> built_in = {
      "com.apple.InCallService", "com.apple.mobilephone", "com.apple.MobileSMS", "com.apple.mobilesafari",
      "com.apple.Preferences",   "com.apple.camera",      "com.apple.mobileslideshow", "com.apple.mobiletimer",
      "com.apple.ClockAngel",    "com.apple.AppStore",    "com.apple.facetime",        "com.apple.Health"};
  mac_app("Notes.app", {{"CFBundleIdentifier", "com.example.notes"}});
  std::vector<std::string> everything = store_ids;
  everything.insert(everything.end(), built_in.begin(), built_in.end());
  everything.insert(everything.end(), {"com.apple.springboard", "mac:com.example.notes"});

  Reply silent = status(200, 1h);  // cut short when the server stops
  Reply hang_up;
  hang_up.hang_up = true;
  const struct {
    const char* name;
    Reply reply;
    const std::vector<std::string>& keys;
    std::size_t most_requests;  // the first failure ends the asking
  } cases[] = {
      {"silent, batch lookups first", silent, everything, 1},
      {"hang-up, batch lookups first", hang_up, everything, 1},
      {"silent, single lookups 8 at a time", silent, built_in, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(data);
    store.server().clear_requests();
    store.set_lookup_hook([&](const RecordedRequest&) { return std::optional(c.reply); });
    Settings s = settings(DWB_SIPS_PATH);
    s.request_timeout = 300ms;
    auto r = std::move(Resolver::open(data, "us", s).value());
    auto a = std::async(std::launch::async, [&] { return r->resolve(c.keys); });
    auto b = std::async(std::launch::async, [&] { return r->resolve(c.keys); });  // a second /api/meta
    ASSERT_EQ(a.wait_for(30s), std::future_status::ready);
    ASSERT_EQ(b.wait_for(30s), std::future_status::ready);
    const auto first = a.get();
    EXPECT_EQ(b.get(), first);
    EXPECT_GE(store.lookups().size(), 1u);
    EXPECT_LE(store.lookups().size(), c.most_requests);
    EXPECT_TRUE(store.downloads().empty());
    EXPECT_EQ(r->progress(), (Progress{0, 0}));

    // Ids stand in for the store's names; the catalog's and the bundle's are
    // given as ever, and only those are saved.
    for (const auto& [key, meta] : first) {
      if (key.starts_with("com.example.")) {
        EXPECT_EQ(meta, Meta::plain(key, "Other")) << key;
      }
    }
    EXPECT_EQ(first[c.keys.size() - 1].second.name, c.keys.back() == "com.apple.Health" ? "Health" : "Notes");
    EXPECT_FALSE(r->cached(c.keys.front()));
    const std::string saved = read(data / "meta.json");
    EXPECT_EQ(saved.find("com.example.u"), std::string::npos);
    EXPECT_EQ(saved.find("com.apple.mobiletimer"), std::string::npos);

    // Asked again while held: answered from memory, nothing asked, even with
    // the network back.
    store.set_lookup_hook(nullptr);
    const std::size_t asked = store.lookups().size();
    EXPECT_EQ(r->resolve(c.keys), first);
    EXPECT_EQ(r->resolve(std::vector<std::string>(c.keys.rbegin(), c.keys.rend())).back(), first.front());
    EXPECT_EQ(store.lookups().size(), asked);

    // A later launch names the apps.
    r.reset();
    auto later = open(DWB_SIPS_PATH);
    auto named = later->resolve(c.keys);
    EXPECT_EQ(named.front().second.name, c.keys.front() == "com.example.u0" ? "U0" : "Phone (call)");
    EXPECT_TRUE(later->cached(c.keys.front()));
  }
}

// Artwork that breaks the rules is refused for good, and never half written.
TEST_F(ResolveFailures, ArtworkRules) {
  using util::json::Object;
  store.add_result("com.example.plain", Object{{"bundleId", "com.example.plain"}, {"trackName", "P"},
                                               {"artworkUrl100", store.artwork_url("com.example.plain")}});
  store.add_app("com.example.huge", "Huge", "Games");
  store.set_reply("/art/com.example.huge.png", Reply{200, std::string(3000, 'x'), {}, 0ms, false});
  store.add_app("com.example.moved", "Moved", "Games");
  store.set_reply("/art/com.example.moved.png", Reply{302, "", {{"Location", "/art/target.png"}}, 0ms, false});

  Settings s = settings(DWB_SIPS_PATH);
  s.artwork_max_bytes = 2048;
  auto r = std::move(Resolver::open(data, "us", s).value());
  auto answer = r->resolve(keys({"com.example.plain", "com.example.huge", "com.example.moved"}));
  EXPECT_TRUE(answer[0].second.icon);
  EXPECT_FALSE(answer[1].second.icon);
  EXPECT_EQ(r->cached("com.example.huge"), (Meta{"Huge", "Games", false, false}));  // final
  EXPECT_FALSE(std::filesystem::exists(r->icon_file("com.example.huge")));
  EXPECT_EQ(read(r->icon_file("com.example.moved")), testing::FakeStore::artwork_bytes("target"));
  EXPECT_EQ(icon_names(), (std::vector<std::string>{"com.example.moved.png", "com.example.plain.png"}));

  // With the default rule, plain-http artwork is not even requested.
  std::filesystem::remove_all(data);
  store.server().clear_requests();
  s.artwork_schemes = Schemes::kHttpsOnly;
  auto strict = std::move(Resolver::open(data, "us", s).value());
  auto refused = strict->resolve(keys({"com.example.plain"}));
  EXPECT_EQ(refused[0].second, (Meta{"P", "Other", false, false}));
  EXPECT_TRUE(strict->cached("com.example.plain"));
  EXPECT_TRUE(store.downloads().empty());
}

TEST_F(ResolveFailures, KeyGivenTwiceIsWorkedOnce) {
  store.add_app("com.example.a", "A", "Games");
  auto r = open(DWB_SIPS_PATH);
  auto answer = r->resolve(keys({"com.example.a", "mac:com.example.m", "com.example.a", "mac:com.example.m"}));
  ASSERT_EQ(answer.size(), 4u);
  EXPECT_EQ(answer[0], answer[2]);
  EXPECT_EQ(answer[1], answer[3]);
  EXPECT_EQ(answer[0].second, (Meta{"A", "Games", false, true}));
  EXPECT_EQ(store.lookup_ids(), (std::vector<std::vector<std::string>>{{"com.example.a"}}));
  EXPECT_EQ(store.downloads().size(), 1u);
}

TEST_F(ResolveFailures, MacKeysWithoutBundles) {
  auto login = mac_app("Login.app", {{"CFBundleIdentifier", "com.example.unreadable"}}, false);
  std::filesystem::remove(login / "Contents" / "Info.plist");
  std::filesystem::create_directories(login / "Contents" / "Info.plist");  // unreadable: a folder
  auto r = open(DWB_SIPS_PATH);
  auto answer = r->resolve(keys({"mac:com.apple.loginwindow", "mac:com.apple.ScreenSaverEngine", "mac:Login"}));
  EXPECT_EQ(answer[0].second, (Meta{"loginwindow", "Other", true, false}));
  EXPECT_EQ(answer[1].second, (Meta{"ScreenSaverEngine", "Other", true, false}));
  // Indexed by its file stem only; no information, but the icon step still
  // runs (and falls back to a thumbnail).
  EXPECT_EQ(answer[2].second, (Meta{"Login", "Other", false, true}));
}

// The index is built once per process: a bundle installed later is seen
// only after a restart.
TEST_F(ResolveFailures, AppIndexIsBuiltOnce) {
  auto r = open(DWB_SIPS_PATH);
  EXPECT_EQ(r->resolve(keys({"mac:com.example.early"}))[0].second.name, "early");
  mac_app("Late.app", {{"CFBundleIdentifier", "com.example.late"}}, /*with_icon=*/false);
  EXPECT_EQ(r->resolve(keys({"mac:com.example.late"}))[0].second.name, "late");
  r.reset();
  std::filesystem::remove(data / "meta.json");
  EXPECT_EQ(open(DWB_SIPS_PATH)->resolve(keys({"mac:com.example.late"}))[0].second.name, "Late");
}

// Two callers at once, while the icon fan-out runs and every worker of the
// shared pool is blocked: both finish; the second finds the first's keys
// answered; downloads run several at a time but never more than 8.
TEST_F(ResolveFailures, ConcurrentCallersWithABlockedPool) {
  std::vector<std::string> ids;
  for (int i = 0; i < 16; ++i) {
    ids.push_back("com.example.c" + std::to_string(i));
    // GCC 12 warns falsely on "..." + a std::string temporary (-Wrestrict, GCC bug 105651).
    store.add_app(ids.back(), fmt::format("C{}", i), "Games");
    store.set_reply("/art/" + ids.back() + ".png", Reply{200, "art", {}, 40ms, false});
  }
  util::ThreadPool blocked(2);
  std::latch release(1);
  for (int i = 0; i < 2; ++i) blocked.post([&] { release.wait(); });
  util::ThreadPool helpers(7);

  for (util::ThreadPool* pool : {&blocked, &helpers}) {
    std::filesystem::remove_all(data);
    store.server().clear_requests();
    Settings s = settings(DWB_SIPS_PATH);
    s.pool = pool;
    auto r = std::move(Resolver::open(data, "us", s).value());
    auto a = std::async(std::launch::async, [&] { return r->resolve(ids); });
    std::this_thread::sleep_for(20ms);
    auto b = std::async(std::launch::async, [&] { return r->resolve(std::vector<std::string>(ids.rbegin(), ids.rend())); });
    ASSERT_EQ(a.wait_for(30s), std::future_status::ready);
    ASSERT_EQ(b.wait_for(30s), std::future_status::ready);
    auto first = a.get();
    auto second = b.get();
    EXPECT_EQ(first.size(), 16u);
    EXPECT_EQ(second.front(), first.back());
    EXPECT_TRUE(first.front().second.icon);
    EXPECT_EQ(store.lookup_ids().size(), 1u);  // the second caller found everything answered
    EXPECT_EQ(store.downloads().size(), 16u);
  }
  EXPECT_LE(store.server().peak_concurrency(), 8);
  EXPECT_GE(store.server().peak_concurrency(), 2);
  release.count_down();
}

}  // namespace
}  // namespace resolver
