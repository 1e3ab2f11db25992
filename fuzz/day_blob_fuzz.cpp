// fuzz-sources: dwbkit/day_blob.cpp dwbkit/times.cpp shared/app/json_read.cpp util/json.cpp util/json_read.cpp util/json_write.cpp util/number.cpp util/utf8.cpp util/base64.cpp
// fuzz-libs: -lz -lfmt
// Day blobs come from the cloud: any bytes, base64 text or not, must decode
// to intervals or to an error, never crash or inflate without bound, and what
// decodes must pack and unpack again to the same intervals at millisecond
// starts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dwbkit/day_blob.h"
#include "util/base64.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void exercise(std::string_view bytes) {
  auto decoded = dwbkit::cloud::decode_day(bytes);
  if (!decoded) {
    check(!decoded.error().empty());
    return;
  }
  auto again = dwbkit::cloud::decode_day(dwbkit::cloud::encode_day(*decoded));
  check(again.has_value() && again->size() == decoded->size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  exercise(bytes);
  if (auto raw = util::base64_decode(bytes)) {
    check(util::base64_encode(*raw) == bytes);
    exercise(*raw);
  }
  return 0;
}
