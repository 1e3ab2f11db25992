// The run command's demo.
//
//   dwb-demo [DEMO_DIR]      writes a demo home into DEMO_DIR/home once (weeks
//                            of Mac and iPhone use, plus the real sample stream
//                            when it is found), runs one collect tick into the
//                            data folder DEMO_DIR/data and prints its report
//   dwb-demo --streams       writes a generated usage stream to a temporary
//                            folder and prints the focus events read back from
//                            it, then the same for the real sample stream
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "collector/collect_error.h"
#include "collector/focus.h"
#include "collector/segb.h"
#include "collector/testing/demo_home.h"
#include "collector/testing/stream_writer.h"
#include "dwbkit/collect.h"
#include "dwbkit/kit_state.h"
#include "util/atomic_file.h"
#include "util/command_line.h"

namespace {

namespace fs = std::filesystem;
using collector::testing::Bytes;

const util::command_line::Program kProgram{
    .name = "dwb-demo",
    .forms = {"[DEMO_DIR]", "--streams"},
    .about = "Writes a demo home into DEMO_DIR/home once (weeks of Mac and iPhone use, plus the real\n"
             "sample stream when it is found), runs one collect tick into the data folder DEMO_DIR/data\n"
             "and prints its report. DEMO_DIR is demo/ in the source tree unless given.",
    .options = {{.name = "--streams",
                 .help = "decode a generated usage stream and the real sample stream instead, and print their "
                         "focus events"}},
    .arguments = {"DEMO_DIR"},
};

// Microseconds since 1970 as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string utc_text(std::int64_t us) {
  using namespace std::chrono;
  const sys_time<microseconds> t{microseconds{us}};
  const sys_days day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<milliseconds> hms{floor<milliseconds>(t - day)};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()),
                int(hms.seconds().count()), int(hms.subseconds().count()));
  return buf;
}

bool all_zero(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes)
    if (b) return false;
  return true;
}

// Reads one stream file and prints its focus events. Returns false on failure.
bool print_stream(const fs::path& path) {
  auto text = util::read_file(path);
  if (!text) {
    std::fprintf(stderr, "%s\n", text.error().c_str());
    return false;
  }
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
  auto entries = collector::segb::parse(bytes);
  if (!entries) {
    std::fprintf(stderr, "%s\n", collector::CollectError(collector::CollectError::Segb{path, entries.error()}).to_string().c_str());
    return false;
  }
  int zeroed = 0, undecodable = 0, events = 0;
  for (const collector::segb::Entry& e : *entries) {
    // Deleted records are zeroed in place; they carry no event.
    if (all_zero(e.payload)) {
      ++zeroed;
      continue;
    }
    auto event = collector::focus::decode(e.payload);
    if (!event) {
      ++undecodable;
      continue;
    }
    ++events;
    std::printf("  %s  %s  %s\n", utc_text(collector::focus::cf_to_unix_us(event->cf)).c_str(),
                event->fg ? "fg" : "bg", event->bundle.c_str());
  }
  std::printf("  %zu entries: %d focus events, %d zeroed (deleted), %d undecodable\n\n", entries->size(), events,
              zeroed, undecodable);
  return true;
}

std::optional<fs::path> sample_stream() {
  fs::path dir;
  if (const char* env = std::getenv("DWB_SAMPLES_DIR"); env && *env) {
    dir = env;
  } else {
    dir = fs::path(DWB_SOURCE_DIR) / ".." / "shared" / "samples";
  }
  const fs::path file = dir / "biome" / "applaunch-segb";
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return file.lexically_normal();
}

// Writes the demo home when it is not there yet, then runs one collect tick
// with HOME pointing at it and prints the report.
int collect_demo(const fs::path& demo) {
  const fs::path home = demo / "home";
  const fs::path data = demo / "data";
  std::error_code ec;
  if (!fs::exists(home / "Library", ec)) {
    collector::testing::DemoOptions options;
    options.weeks = 3;
    options.end_unix_s = static_cast<std::int64_t>(::time(nullptr));
    time_t now = static_cast<time_t>(options.end_unix_s);
    struct tm local {};
    localtime_r(&now, &local);
    options.utc_offset_s = local.tm_gmtoff;
    options.sample_stream = sample_stream();
    options.in_use_at_end = true;  // the panel opens on the dashboard at any hour
    try {
      auto summary = collector::testing::write_demo_home(home, options);
      std::printf("demo home written to %s:\n", home.c_str());
      for (const auto& d : summary.devices)
        std::printf("  %-38s %4zu stream files %7zu focus events\n", d.id.c_str(), d.files, d.events);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "dwb-demo: %s\n", e.what());
      return 1;
    }
  } else {
    std::printf("demo home already in %s (remove %s to write it anew)\n", home.c_str(), demo.c_str());
  }
  ::setenv("HOME", home.c_str(), 1);
  dwbkit::init(data, "us");
  const dwbkit::CollectReport report = dwbkit::collect();
  std::printf("collect tick into %s:\n%s\n", (data / "history.sqlite").c_str(), report.to_json_text().c_str());
  return report.error || report.access != dwbkit::CollectReport::Access::kOk ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = util::command_line::parse(kProgram, argc, argv);
  if (!args) return util::command_line::report(kProgram, args.error());
  if (!args->has("--streams")) {
    const std::string dir = args->arguments().empty() ? "" : args->arguments()[0];
    return collect_demo(dir.empty() ? fs::path(DWB_SOURCE_DIR) / "demo" : fs::path(dir));
  }
  if (!args->arguments().empty()) return util::command_line::refuse(kProgram, "--streams takes no DEMO_DIR");

  std::string tmpl = (fs::temp_directory_path() / "dwb-demo-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path dir = tmpl;
  bool ok = true;

  // A generated stream: a dozen app switches and one deleted (zeroed) record.
  auto entries = collector::testing::focus_entries(12, 700000000.0);
  entries.insert(entries.begin() + 5, {Bytes(40, 0), 3});
  for (auto [name, bytes] : {std::pair{"generated-v1-segb", collector::testing::segb_v1(entries, {.file_size = 1 << 14})},
                             std::pair{"generated-v2-segb", collector::testing::segb_v2(entries)}}) {
    const fs::path file = dir / name;
    if (auto w = util::write_file_atomically(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())); !w) {
      std::fprintf(stderr, "%s\n", w.error().c_str());
      ok = false;
      continue;
    }
    std::printf("%s (%zu bytes, written to %s):\n", name, bytes.size(), file.c_str());
    ok &= print_stream(file);
  }

  if (auto sample = sample_stream()) {
    std::printf("real sample %s:\n", sample->c_str());
    ok &= print_stream(*sample);
  } else {
    std::printf("real sample not found (set DWB_SAMPLES_DIR or put the samples in ../shared/samples)\n");
  }

  std::error_code ec;
  fs::remove_all(dir, ec);
  return ok ? 0 : 1;
}
