// fuzz-sources: Dwellbook/cloud/record_file.cpp util/json.cpp util/json_read.cpp util/json_write.cpp util/number.cpp util/utf8.cpp util/base64.cpp
// fuzz-libs: -lfmt
// Record files arrive through a shared folder from other machines: any bytes
// must read to a record or an error, never crash; an asset of a record read
// must stay a plain file inside the zone; what reads must write and read back
// to the same record; and a file name must map to a record name only when it
// is exactly the name that record would get.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Dwellbook/cloud/record_file.h"

namespace {

namespace recordfile = dwellbook::cloud::recordfile;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path zone = "/zone";

  if (auto record = recordfile::read(bytes, zone)) {
    for (const auto& [field, value] : record->fields) {
      if (const auto* asset = std::get_if<dwellbook::cloud::Asset>(&value)) {
        check(asset->file.parent_path() == zone);
        const std::string name = asset->file.filename().string();
        check(!name.empty() && name != "." && name != "..");
      }
    }
    auto again = recordfile::read(recordfile::write(*record), zone);
    check(again.has_value() && *again == *record);
  } else {
    check(!record.error().empty());
  }

  if (auto name = recordfile::recordName(bytes)) check(recordfile::fileName(*name) == bytes);
  if (!bytes.empty()) check(recordfile::recordName(recordfile::fileName(bytes)) == bytes);
  return 0;
}
