// Turning one due record of the kit into a cloud record: numbers become
// integers or dates, a day's blob travels as bytes or, when large, as an asset
// file, an app's icon as an asset, flags and nulls stay out. This Mac's own
// Device record also says when and by which version it was written and which
// machine wrote it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Dwellbook/cloud/cloud_database.h"
#include "Dwellbook/cloud/outbox_page.h"

namespace dwellbook::cloud {

// Day blobs of more bytes than this travel as an asset ("blobAsset").
inline constexpr std::size_t kInlineBlobLimit = 900000;

// The field of this Mac's own Device record that carries the machine
// identity (platform/machine_identity.h); peers ignore fields they do not
// know.
inline constexpr char kMachineField[] = "machine";

// Files that hold large blobs until their save returns. Each is created
// readable by this user only and removed when the set goes, whatever became
// of the save.
class TempFiles {
 public:
  explicit TempFiles(std::filesystem::path dir) : dir_(std::move(dir)) {}
  ~TempFiles() { removeAll(); }
  TempFiles(const TempFiles&) = delete;
  TempFiles& operator=(const TempFiles&) = delete;

  // A new file (named by a random UUID) in the folder holding `bytes`. The
  // path comes back even when writing failed: the save then fails that record.
  std::filesystem::path add(std::string_view bytes);
  void removeAll();
  const std::vector<std::filesystem::path>& files() const { return files_; }

 private:
  std::filesystem::path dir_;
  std::vector<std::filesystem::path> files_;
};

// What a record build needs besides the record.
struct RecordContext {
  double nowSeconds = 0;        // "lastWriteAt" of this Mac's own Device record
  std::string appVersion;       // "appVersion" there; "?" when empty
  std::string machineIdentity;  // kMachineField there; left out when empty
};

// The cloud record of `pending`, by these rules:
//  - a number in "lastDataAt" or "changedAt" (milliseconds) becomes a date;
//    any other number the integer truncated toward zero, left out when it has
//    none (not finite, outside the 64-bit range);
//  - a Day's "blob" text is base64: decoded, kept as bytes up to
//    kInlineBlobLimit, else written to a temporary file and set as the asset
//    "blobAsset"; text that is not base64 leaves the field out;
//  - an App's "icon" text is the path of the icon file: an asset;
//  - any other text stays text; true, false and null are left out;
//  - this Mac's own record (isSelf) adds "lastWriteAt", "appVersion" and the
//    machine identity.
Record buildRecord(const Pending& pending, const RecordContext& context, TempFiles& temp);

}  // namespace dwellbook::cloud
