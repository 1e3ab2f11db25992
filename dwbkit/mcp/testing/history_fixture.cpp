/*
 * Builds the fixture in a fixed order. First it writes the demo home and adds two streams of known
 * focus events to one phone's remote folder. Next it collects the home into the data folder, using
 * a KitState whose resolver points at a fake store. It then lists the stored app keys through the
 * kit's own events request, registers each non-Mac key with the store, and asks the kit for
 * metadata on all keys so the name cache fills. Last, it checks that every key has a cached record
 * and that no twinned iPhone app is missing its icon.
 */
#include "dwbkit/mcp/testing/history_fixture.h"

#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>

#include "catalog/tables.h"
#include "collector/focus.h"
#include "collector/testing/demo_home.h"
#include "collector/testing/test_home.h"
#include "dwbkit/collect.h"
#include "dwbkit/kit_state.h"
#include "dwbkit/query_string.h"
#include "dwbkit/request.h"
#include "resolver/resolver.h"
#include "resolver/testing/fake_store.h"
#include "util/json.h"

namespace dwbkit::mcp::testing {
namespace {

namespace fs = std::filesystem;

constexpr double kEpoch2001 = 978307200.0;  // 2001-01-01T00:00:00Z in seconds since 1970
constexpr std::int64_t kKnownMidnight = 1713916800;  // 2024-04-24T00:00:00Z

// Store names and genres of the iPhone apps the fixture holds; the rest are
// filed as utilities under the last part of their id.
const std::map<std::string, std::pair<std::string, std::string>, std::less<>>& store_apps() {
  // Built once on first call and shared by every later fixture; looked up by the full app key.
  static const std::map<std::string, std::pair<std::string, std::string>, std::less<>> apps = {
      {"com.burbn.instagram", {"Instagram", "Photo & Video"}},
      {"com.facebook.Facebook", {"Facebook", "Social Networking"}},
      {"net.whatsapp.WhatsApp", {"WhatsApp Messenger", "Social Networking"}},
      {"com.google.ios.youtube", {"YouTube", "Photo & Video"}},
      {"com.spotify.client", {"Spotify - Music and Podcasts", "Music"}},
      {"com.atebits.Tweetie2", {"X", "News"}},
      {"com.reddit.Reddit", {"Reddit", "Social Networking"}},
      {"org.coolstar.SileoStore", {"Sileo", "Utilities"}},
      {"com.apple.mobilemail", {"Mail", "Productivity"}},
      {"com.apple.mobilenotes", {"Notes", "Productivity"}},
      {"com.apple.weather", {"Weather", "Weather"}},
  };
  return apps;
}

// Text after the last dot, e.g. "com.apple.Maps" gives "Maps"; a key with no dot comes back whole.
std::string last_part(const std::string& key) {
  const std::size_t dot = key.rfind('.');
  return dot == std::string::npos ? key : key.substr(dot + 1);
}

constexpr std::int64_t kPickupMonday = 1714348800;  // 2024-04-29T00:00:00Z

// Each use becomes two focus events, a start flagged true and an end flagged false. Both times are
// moved from seconds since 1970 to seconds since 2001 by subtracting kEpoch2001. For example, a
// 5400 s use yields an end event 5400 s after its start event.
std::vector<collector::focus::FocusEvent> focus_events(const std::vector<KnownUse>& uses) {
  std::vector<collector::focus::FocusEvent> events;
  for (const KnownUse& use : uses) {
    events.push_back({use.key, static_cast<double>(use.start_s) - kEpoch2001, true});
    events.push_back({use.key, static_cast<double>(use.start_s + use.seconds) - kEpoch2001, false});
  }
  return events;
}

// Every app key stored, from the kit's own events request over all time.
std::vector<std::string> stored_keys(KitState& kit) {
  // The start and end bounds are wide enough to take in every stored event. A non-200 status, an
  // unparsable body or a non-array body throws.
  const Reply reply =
      request("/api/events?device=all&start=2000-01-01T00:00:00.000Z&end=2100-01-01T00:00:00.000Z", KitRef(kit));
  auto events = util::json::parse(reply.body);
  if (reply.status != 200 || !events || !events->is_array()) throw std::runtime_error("fixture: events: " + reply.body);
  // A key shows up once per event, so the set removes duplicates and sorts. Entries without a
  // string "id" are skipped.
  std::set<std::string> keys;
  for (const util::json::Value& e : events->as_array()) {
    if (const util::json::Value* id = e.find("id"); id && id->is_string()) keys.insert(id->as_string());
  }
  return {keys.begin(), keys.end()};
}

}  // namespace

// Offsets count from kKnownMidnight, e.g. 9 * 3600 + 35 * 60 = 34500 s, i.e. 09:35.
const std::vector<KnownUse>& known_day_uses() {
  static const std::vector<KnownUse> uses = {
      {"com.burbn.instagram", "Instagram", kKnownMidnight + 8 * 3600, 90 * 60},
      {"com.apple.mobilesafari", "Safari", kKnownMidnight + 9 * 3600 + 35 * 60, 45 * 60},
      {"com.apple.Maps", "Maps", kKnownMidnight + 17 * 3600, 20 * 60},
      {"com.burbn.instagram", "Instagram", kKnownMidnight + 20 * 3600, 10 * 60},
  };
  return uses;
}

// Every pickup lasts 300 s. Offsets of 2 * kDay land two days after the Monday.
const std::vector<KnownUse>& pickup_week_uses() {
  constexpr std::int64_t kDay = 86400;
  constexpr std::int64_t kHour = 3600;
  static const std::vector<KnownUse> uses = {
      {"com.burbn.instagram", "Instagram", kPickupMonday + 6 * kHour, 300},
      {"com.burbn.instagram", "Instagram", kPickupMonday + 10 * kHour, 300},
      {"com.apple.mobilesafari", "Safari", kPickupMonday + 10 * kHour + 20 * 60, 300},
      {"com.burbn.instagram", "Instagram", kPickupMonday + 10 * kHour + 40 * 60, 300},
      {"com.apple.Maps", "Maps", kPickupMonday + 2 * kDay + 10 * kHour + 10 * 60, 300},
      {"com.burbn.instagram", "Instagram", kPickupMonday + 2 * kDay + 18 * kHour, 300},
  };
  return uses;
}

// A non-empty DWB_SAMPLES_DIR takes precedence, while an unset or empty one falls back beside
// `source_dir`. The error_code stops is_regular_file from throwing, so an unreadable path just
// gives none.
std::optional<fs::path> sample_stream(const fs::path& source_dir) {
  fs::path dir;
  if (const char* env = std::getenv("DWB_SAMPLES_DIR"); env && *env) {
    dir = env;
  } else {
    dir = source_dir / ".." / "shared" / "samples";
  }
  const fs::path file = dir / "biome" / "applaunch-segb";
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return file.lexically_normal();
}

HistoryFixture write_history_fixture(const fs::path& root, const FixtureOptions& options) {
  // The interval count and key list stay zero and empty until the collect step fills them.
  HistoryFixture fixture{root / "home", root / "data", 0, {}};
  collector::testing::write_demo_home(fixture.home, {.weeks = options.weeks,
                                                     .phones = options.phones,
                                                     .end_unix_s = options.end_unix_s,
                                                     .sample_stream = options.sample_stream});
  const collector::testing::TestHome home(fixture.home);
  // With phones > 0, the known uses join the first demo phone; with none, they go to a phone of
  // their own.
  const std::string known_phone = options.phones > 0 ? collector::testing::kDemoPhoneIds[0] : "known-day-phone";
  const fs::path known_dir = home.make_remote_dir(known_phone);
  // The last argument of each stream is set one day past kKnownMidnight, and seven days past
  // kPickupMonday, respectively.
  collector::testing::TestHome::write_stream(known_dir, "known-day", focus_events(known_day_uses()),
                                             kKnownMidnight + 86400);
  collector::testing::TestHome::write_stream(known_dir, "pickup-week", focus_events(pickup_week_uses()),
                                             kPickupMonday + 7 * 86400);

  // The names come from a store of our own: nothing leaves the machine, and
  // every iPhone app gets store artwork, so the cache never asks again.
  resolver::testing::FakeStore store;
  resolver::Settings settings;
  settings.store_base_url = store.base_url();
  settings.app_folders = std::vector<fs::path>{};
  settings.executable = root / "bin" / "dwb-mcp";
  settings.icon_tools.sips = (root / "bin" / "no-sips").string();
  settings.icon_tools.qlmanage = (root / "bin" / "no-qlmanage").string();
  settings.icon_tools.temp_dir = root / "tmp";
  settings.artwork_schemes = resolver::Schemes::kHttpOrHttps;
  // The data folder has to exist before the resolver opens its cache inside it.
  fs::create_directories(fixture.data);
  auto opened = resolver::Resolver::open(fixture.data, "us", std::move(settings));
  if (!opened) throw std::runtime_error("fixture: resolver: " + opened.error());
  KitState kit(fixture.data, std::move(*opened));

  // Collection reads the home's biome folder. Any error, or a report with nothing stored, throws
  // with the report text.
  const CollectReport report = collect(kit, home.biome());
  if (report.error || !report.stored) throw std::runtime_error("fixture: collect: " + report.to_json_text());
  fixture.intervals = report.stored->intervals;

  fixture.app_keys = stored_keys(kit);
  // Every key, Mac ones included, joins `ids`, percent-encoded and separated by an encoded
  // newline, e.g. keys a and b give "a%0Ab". Only non-Mac keys are registered with the store.
  std::string ids;
  for (const std::string& key : fixture.app_keys) {
    if (!ids.empty()) ids += "%0A";
    ids += percent_encode(key);
    if (key.starts_with("mac:")) continue;
    // Listed apps get their store name and genre; any other key is named after its last part and
    // filed under "Utilities".
    const auto known = store_apps().find(key);
    if (known != store_apps().end()) {
      store.add_app(key, known->second.first, known->second.second);
    } else {
      store.add_app(key, last_part(key), "Utilities");
    }
  }
  // This request fills the name cache, which is why it must come after every add_app call.
  const Reply meta = request("/api/meta?ids=" + ids, KitRef(kit));
  if (meta.status != 200) throw std::runtime_error("fixture: meta: " + meta.body);

  // An iPhone app without icon whose Mac twin exists would be looked up again
  // by the next process to open the cache.
  for (const std::string& key : fixture.app_keys) {
    // Every key must now have a cached record, Mac keys included.
    const auto record = kit.resolver().cached(key);
    if (!record) throw std::runtime_error("fixture: no name cached for " + key);
    if (!key.starts_with("mac:") && !record->icon && catalog::ios_mac_twin(key)) {
      throw std::runtime_error("fixture: " + key + " would be looked up again");
    }
  }
  return fixture;
}

}  // namespace dwbkit::mcp::testing
