/*
 * Converts a kit's pending record into a cloud Record and keeps the temporary files that carry
 * large day blobs. buildRecord maps each field by its type and name, sending big decoded blobs
 * through TempFiles::add; those files stay until removeAll or the set's destructor.
 */
#include "Dwellbook/cloud/cloud_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <QUuid>
#include <cerrno>
#include <cmath>
#include <system_error>

#include "util/base64.h"

namespace dwellbook::cloud {
namespace {

// [-2^63, 2^63) as doubles: every double in it truncates to an int64.
constexpr double kInt64Low = -9223372036854775808.0;
constexpr double kInt64High = 9223372036854775808.0;

std::optional<std::int64_t> truncated(double d) {
  // NaN and infinities fail isfinite, and the bounds keep the cast defined: 2^63 itself is
  // refused, -2^63 kept.
  if (!std::isfinite(d) || d < kInt64Low || d >= kInt64High) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

// Loops because write may take fewer bytes than given; an interrupted call is retried, any other
// error gives false.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::filesystem::path TempFiles::add(std::string_view bytes) {
  const std::filesystem::path path =
      dir_ / QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
  // Recorded before opening, so removeAll also tries a path whose open or write failed.
  files_.push_back(path);
  // Private from the first byte: a day of someone's screen time.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    writeAll(fd, bytes);  // a short file fails its record's save, which retries
    ::close(fd);
  }
  return path;
}

void TempFiles::removeAll() {
  for (const auto& file : files_) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
  files_.clear();
}

Record buildRecord(const Pending& pending, const RecordContext& context, TempFiles& temp) {
  Record record{pending.type, pending.name, {}};
  for (const auto& [field, value] : pending.fields) {
    if (const double* number = std::get_if<double>(&value)) {
      if (field == "lastDataAt" || field == "changedAt") {
        // Milliseconds to seconds: 1500 becomes a date of 1.5 seconds.
        record.fields[field] = Date{*number / 1000.0};
      } else if (auto integer = truncated(*number)) {
        record.fields[field] = *integer;
      }
    } else if (const std::string* text = std::get_if<std::string>(&value)) {
      if (pending.type == "Day" && field == "blob") {
        auto bytes = util::base64_decode(*text);
        if (!bytes) continue;
        if (bytes->size() > kInlineBlobLimit) {
          // A blob of exactly kInlineBlobLimit bytes stays inline; a larger one is stored under
          // the other field name.
          record.fields["blobAsset"] = Asset{temp.add(*bytes)};
        } else {
          record.fields["blob"] = Bytes{std::move(*bytes)};
        }
      } else if (pending.type == "App" && field == "icon") {
        record.fields[field] = Asset{*text};
      } else {
        record.fields[field] = *text;
      }
    }
  }
  if (pending.isSelf) {
    // Set after the loop, these replace any pending field of the same name.
    record.fields["lastWriteAt"] = Date{context.nowSeconds};
    record.fields["appVersion"] = context.appVersion.empty() ? std::string("?") : context.appVersion;
    if (!context.machineIdentity.empty()) record.fields[kMachineField] = context.machineIdentity;
  }
  return record;
}

}  // namespace dwellbook::cloud
