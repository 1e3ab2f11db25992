/*
 * Maps a GET path onto a file in the browser build's folder and reads it into a reply.
 * `served_file` resolves the name lexically and falls back to the start page when the name leaves
 * the root or names nothing. `static_file` reads that file and labels it through `mime_type`.
 * `default_root` picks the folder from the program's location. Containment is checked on names
 * alone, with no symbolic link followed.
 */
#include "Dwellbook/server/static_files.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "util/atomic_file.h"

namespace server {
namespace {

namespace fs = std::filesystem;

struct MimeRow {
  std::string_view extension;
  std::string_view type;
};

// Searched in order after lower-casing, so "PNG" finds "png"; an extension not listed gets the
// binary default.
constexpr MimeRow kMimeTypes[] = {
    {"html", "text/html; charset=utf-8"},
    {"js", "text/javascript"},
    {"css", "text/css"},
    {"wasm", "application/wasm"},
    {"json", "application/json"},
    {"webmanifest", "application/json"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"txt", "text/plain; charset=utf-8"},
};

// `p` resolved lexically, without a trailing empty component ("a/b/" is
// "a/b"), so that whole components compare.
fs::path standardised(const fs::path& p) {
  fs::path normal = p.lexically_normal();
  // lexically_normal leaves "a/b/" with an empty last component; dropping it makes "a/b/" and
  // "a/b" compare equal in `is_within`.
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

bool is_within(const fs::path& candidate, const fs::path& root) {
  // True when every component of `root` matches the start of `candidate`: "/srv/dist" contains
  // "/srv/dist" and "/srv/dist/x" but not "/srv/distx". After normalising,
  // "/srv/dist/../secret.txt" becomes "/srv/secret.txt", which differs at "dist".
  auto [root_end, _] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
  return root_end == root.end();
}

}  // namespace

std::string_view mime_type(std::string_view extension) {
  std::string lower(extension);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  for (const MimeRow& row : kMimeTypes) {
    if (row.extension == lower) return row.type;
  }
  return "application/octet-stream";
}

fs::path served_file(const fs::path& root, std::string_view path) {
  const fs::path start_page = root / "index.html";
  // Only the first "/" is stripped, so "/sub/page.txt" is "sub/page.txt"; an empty path stays
  // empty and names the root folder itself.
  const std::string_view name = path == "/" ? std::string_view("index.html") : path.substr(std::min<std::size_t>(1, path.size()));
  // A NUL would cut the name short when the system opens it.
  if (name.find('\0') != std::string_view::npos) return start_page;
  // Appended as text: a name beginning with "/" must not replace the root.
  const fs::path candidate = standardised(fs::path(root.native() + "/" + std::string(name)));
  std::error_code ec;
  // Both sides are standardised, so a root given with a trailing slash still contains its files; a
  // missing file or an error from `exists` gives the start page.
  if (is_within(candidate, standardised(root)) && fs::exists(candidate, ec)) return candidate;
  return start_page;
}

dwbkit::Reply static_file(const fs::path& root, std::string_view path) {
  const fs::path file = served_file(root, path);
  auto bytes = util::read_file(file);
  if (!bytes) return {404, "text/plain", "not found"};
  std::string extension = file.extension().string();
  // The extension comes with its dot (".js"), which `mime_type` does not expect.
  if (!extension.empty()) extension.erase(0, 1);
  return {200, std::string(mime_type(extension)), std::move(*bytes)};
}

std::filesystem::path default_root(const std::filesystem::path& program_folder) {
  const std::filesystem::path beside = program_folder / "dist";
  const std::filesystem::path installed = program_folder.parent_path() / "share" / "dwellbook" / "dist";
  std::error_code ignored;
  // The installed folder is chosen only when the build-tree one is not a folder; errors count as
  // "not a folder", and with neither present `beside` is returned.
  if (!std::filesystem::is_directory(beside, ignored) && std::filesystem::is_directory(installed, ignored)) {
    return installed;
  }
  return beside;
}

}  // namespace server
