#include "collector/collect.h"

#include <gtest/gtest.h>

#include "collector/testing/test_home.h"
#include "util/testing/samples.h"
#include "util/testing/temp_dir.h"

namespace collector {
namespace {

namespace fs = std::filesystem;
using focus::FocusEvent;
using testing::FocusPayload;
using testing::StreamEntry;
using testing::TestHome;

TEST(CollectRead, EventsFileByFileSkippingVanishedFiles) {
  util::testing::TempDir tmp;
  const fs::path dir = tmp.path() / "s";
  auto a = TestHome::write_stream(dir, "a", {{"com.a", 10.0, true}, {"com.a", 20.0, false}}, 1);
  auto b = TestHome::write_stream(dir, "b", {{"com.b", 5.0, true}}, 2);
  auto events = collect::read({a, dir / "deleted-meanwhile", b});
  ASSERT_TRUE(events) << events.error();
  EXPECT_EQ(*events, (std::vector<FocusEvent>{{"com.a", 10.0, true}, {"com.a", 20.0, false}, {"com.b", 5.0, true}}));
}

TEST(CollectRead, ZeroedAndUndecodablePayloadsAreDroppedWhateverTheState) {
  util::testing::TempDir tmp;
  std::vector<StreamEntry> entries;
  entries.push_back({testing::Bytes(16, 0), 1});                       // deleted in place
  entries.push_back({FocusPayload().bundle("com.x").key(0, 0), 1});    // field number 0
  entries.push_back({testing::focus_payload("com.kept", 30.0, true), 3});  // state plays no part
  entries.push_back({FocusPayload().bundle("\xff\xfe"), 1});           // bundle not UTF-8
  entries.push_back({FocusPayload().cf(40.0).fg(false), 1});          // no bundle: still an event
  auto v1 = TestHome::write_file(tmp.path(), "v1", testing::segb_v1(entries), 1);
  auto v2 = TestHome::write_file(tmp.path(), "v2", testing::segb_v2(entries), 2);
  const std::vector<FocusEvent> want = {{"com.kept", 30.0, true}, {"", 40.0, false}};
  for (const auto& path : {v1, v2}) {
    auto events = collect::read({path});
    ASSERT_TRUE(events) << events.error();
    EXPECT_EQ(*events, want) << path;
  }
}

TEST(CollectRead, MalformedContainerNamesThePath) {
  util::testing::TempDir tmp;
  auto good = TestHome::write_stream(tmp.path(), "good", {{"com.a", 10.0, true}}, 1);
  auto bad = TestHome::write_file(tmp.path(), "bad", testing::Bytes(100, 'z'), 2);
  auto events = collect::read({good, bad});
  ASSERT_FALSE(events);
  EXPECT_EQ(events.error().kind(), CollectError::Kind::Segb);
  EXPECT_EQ(events.error().to_string(), bad.string() + ": not a SEGB file");

  auto folder = collect::read({tmp.path()});
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().to_string(), tmp.path().string() + ": Is a directory");
}

TEST(CollectRead, RealSamples) {
  DWB_SAMPLE_OR_SKIP(launches, "biome/applaunch-segb");
  DWB_SAMPLE_OR_SKIP(installs, "biome/appInstall-segb");
  auto events = collect::read({launches});
  ASSERT_TRUE(events) << events.error();
  EXPECT_EQ(events->size(), 85u);
  for (const auto& e : *events) EXPECT_FALSE(e.bundle.empty());
  auto none = collect::read({installs});
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace collector

namespace collector::collect {
namespace {

// A file is read again whenever anything of how it looks has changed; what
// a tick did not keep is forgotten, and so is what the last kept tick did not
// list.
TEST(SeenFiles, ReadsWhatIsNewOrChangedAndForgetsWhatWasNotKept) {
  const discover::StreamFile a{"/s/a", 100, 5, 4096, 1, 77};
  const discover::StreamFile b{"/s/b", 200, 0, 8192, 1, 78};
  SeenFiles seen;
  const std::vector<discover::StreamFile> listed{a, b};
  EXPECT_EQ(seen.to_read(listed), (std::vector<std::filesystem::path>{"/s/a", "/s/b"}));  // a new process
  seen.stored(listed);
  seen.drop();  // the tick's writes were lost
  EXPECT_EQ(seen.to_read(listed).size(), 2u);
  seen.stored(listed);
  seen.keep();
  EXPECT_TRUE(seen.to_read(listed).empty());

  struct Case {
    const char* what;
    void (*change)(discover::StreamFile&);
  };
  const Case cases[] = {
      {"rewritten in place, another size", [](discover::StreamFile& f) { f.size += 1; }},
      {"rewritten in place, same size, a second later", [](discover::StreamFile& f) { f.mtime_s += 1; }},
      {"touched within the second", [](discover::StreamFile& f) { f.mtime_ns += 1; }},
      {"replaced by another file", [](discover::StreamFile& f) { f.inode += 1; }},
      {"on another file system", [](discover::StreamFile& f) { f.device += 1; }},
  };
  for (const auto& c : cases) {
    discover::StreamFile changed = a;
    c.change(changed);
    const std::vector<discover::StreamFile> now{changed, b};
    EXPECT_EQ(seen.to_read(now), std::vector<std::filesystem::path>{"/s/a"}) << c.what;
  }

  // A kept tick that listed only b: a is forgotten.
  seen.stored(std::vector<discover::StreamFile>{b});
  seen.keep();
  EXPECT_EQ(seen.to_read(listed), std::vector<std::filesystem::path>{"/s/a"});
}

}  // namespace
}  // namespace collector::collect
