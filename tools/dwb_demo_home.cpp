// Writes a demo home folder: weeks of plausible screen time on this Mac and on
// synced iPhones, laid out as the system keeps its usage streams.
//
//   dwb-demo-home HOME [--weeks N] [--phones N] [--end UNIX_S] [--samples DIR]
//
// Use ends now (or at --end), every device in use in its last minutes; days
// follow the local time zone. With --samples (else
// $DWB_SAMPLES_DIR, else ../shared/samples beside the project) the real sample
// stream becomes one more phone.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "collector/testing/demo_home.h"
#include "util/command_line.h"

namespace fs = std::filesystem;

namespace {

const util::command_line::Program kProgram{
    .name = "dwb-demo-home",
    .forms = {"HOME [--weeks N] [--phones N] [--end UNIX_S] [--samples DIR]"},
    .about = "Writes a demo home folder: weeks of plausible screen time on this Mac and on synced\n"
             "iPhones, laid out as the system keeps its usage streams. Use ends now, every device in\n"
             "use in its last minutes; days follow the local time zone.",
    .options = {{.name = "--weeks", .value = "N", .help = "weeks of use, 1 to 520 (3 unless given)"},
                {.name = "--phones", .value = "N", .help = "synthetic synced iPhones, 0 to 2 (2 unless given)"},
                {.name = "--end",
                 .value = "UNIX_S",
                 .help = "when use ends, in seconds since 1970 (now unless given): a test that reads the "
                         "home's last day at that moment knows it"},
                {.name = "--samples",
                 .value = "DIR",
                 .help = "where the real sample stream is, which becomes one more phone (else $DWB_SAMPLES_DIR, "
                         "else ../shared/samples beside the project)"}},
    .arguments = {"HOME"},
    .required = 1,
};

std::int64_t local_offset(std::int64_t now) {
  time_t t = static_cast<time_t>(now);
  struct tm local {};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = util::command_line::parse(kProgram, argc, argv);
  if (!args) return util::command_line::report(kProgram, args.error());
  const auto weeks = args->number("--weeks", 1, 520, 3);
  if (!weeks) return util::command_line::refuse(kProgram, weeks.error());
  const auto phones = args->number("--phones", 0, 2, 2);
  if (!phones) return util::command_line::refuse(kProgram, phones.error());
  const fs::path home = args->arguments()[0];
  collector::testing::DemoOptions options;
  options.weeks = static_cast<int>(*weeks);
  options.phones = static_cast<int>(*phones);
  const auto end = args->number("--end", 0, 253402300799, static_cast<long long>(::time(nullptr)));
  if (!end) return util::command_line::refuse(kProgram, end.error());
  options.end_unix_s = static_cast<std::int64_t>(*end);
  options.utc_offset_s = local_offset(options.end_unix_s);
  options.in_use_at_end = true;  // fresh to every rule that judges the newest use
  std::optional<fs::path> samples;
  if (const auto dir = args->value("--samples")) samples = fs::path(*dir);
  if (const char* env = std::getenv("DWB_SAMPLES_DIR"); !samples && env && *env) samples = env;
#ifdef DWB_SOURCE_DIR
  if (!samples) samples = fs::path(DWB_SOURCE_DIR) / ".." / "shared" / "samples";
#endif
  if (samples) options.sample_stream = *samples / "biome" / "applaunch-segb";
  try {
    auto summary = collector::testing::write_demo_home(home, options);
    for (const auto& d : summary.devices)
      std::printf("%-38s %4zu files %7zu events\n", d.id.c_str(), d.files, d.events);
    std::printf("demo home written to %s (%zu events)\n", home.c_str(), summary.events());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dwb-demo-home: %s\n", e.what());
    return 1;
  }
  return 0;
}
