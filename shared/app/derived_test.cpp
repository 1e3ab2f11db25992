// The walks over a fetch's uses that find its distinct keys and merge Mac
// uses into their iPhone partners, against the plain forms they replace: a
// set of key addresses and a map per use. Hundreds of keys, so the table
// of addresses grows while it is walked.
#include "shared/app/derived.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "shared/categories/categories.h"

namespace shared::app {
namespace {

// 700 key objects: iPhone and Mac keys, a name shared by an iPhone key and
// a Mac key for every third app, and some keys whose text repeats in a key
// object of its own (a separate object is a separate key to the walk).
struct Keys {
  std::vector<stats::AppKey> keys;
  stats::MetaMap meta;
  Keys() {
    for (int i = 0; i < 700; ++i) {
      const int app = i % 350;
      const std::string text = (i < 350 ? "app." : "mac:app.") + std::to_string(app);
      keys.emplace_back(text);
      const std::string name = app % 3 == 0 ? "Name " + std::to_string(app) : text;
      meta.emplace(text, stats::AppMeta{name, "x", false, false});
    }
    for (int i = 0; i < 40; ++i) keys.emplace_back(keys[static_cast<std::size_t>(i) * 7].view());
  }
};

std::vector<stats::Use> random_uses(const Keys& k, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, k.keys.size() - 1);
  std::vector<stats::Use> uses;
  for (int i = 0; i < 20'000; ++i) {
    // Runs of one key now and then, as an app used again right away.
    const stats::AppKey& key = i > 0 && random() % 4 == 0 ? uses.back().key : k.keys[pick(random)];
    uses.push_back(stats::Use{key, i * 60'000.0, i * 60'000.0 + 30'000});
  }
  return uses;
}

TEST(Derived, DistinctKeysAreTheFirstUseOfEachKeyObject) {
  const Keys k;
  for (unsigned seed : {1u, 2u, 3u}) {
    const std::vector<stats::Use> uses = random_uses(k, seed);
    std::vector<std::string_view> expected;
    std::unordered_set<const std::string*> seen;
    for (const auto& use : uses) {
      if (seen.insert(&use.key.str()).second) expected.push_back(use.key.view());
    }
    const std::vector<std::string_view> found = distinct_keys(uses);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].data(), expected[i].data()) << i;  // the same key objects' texts
    }
  }
  EXPECT_TRUE(distinct_keys({}).empty());
}

TEST(Derived, RebuildMergesEveryMacUseIntoItsPartner) {
  const Keys k;
  Model m;
  m.meta = k.meta;
  m.shown = Query{{2024, 3, 6}, {}, Mode::kWeek, Device::kAll};
  m.uses = random_uses(k, 9);
  const std::vector<stats::Use> before = m.uses;
  categories::MergePartners partners(m.meta);
  for (std::string_view key : distinct_keys(before)) partners.add(key);

  rebuild(m);
  ASSERT_EQ(m.uses.size(), before.size());
  std::size_t merged = 0;
  std::size_t iphone = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const stats::AppKey& was = before[i].key;
    std::string expected(was.view());
    if (was.starts_with("mac:")) {
      if (auto partner = partners.partner(was)) expected = *partner;
    } else {
      ++iphone;
    }
    merged += expected != was.view();
    EXPECT_EQ(m.uses[i].key.view(), expected) << i;
    EXPECT_EQ(m.uses[i].start, before[i].start);
  }
  EXPECT_GT(merged, 0u);
  EXPECT_EQ(m.ios_uses.size(), iphone);
}

}  // namespace
}  // namespace shared::app
