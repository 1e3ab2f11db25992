// The browser build's files: which file a GET names inside the served folder,
// and the content type it is sent with.
#pragma once

#include <filesystem>
#include <string_view>

#include "dwbkit/reply.h"

namespace server {

// The content type of a served file by its extension (without the dot),
// compared in lower case: "html" is "text/html; charset=utf-8", "js"
// "text/javascript", ... and anything unknown "application/octet-stream".
std::string_view mime_type(std::string_view extension);

// The file a GET of `path` serves from `root`: "/" names "index.html", any
// other path its text after the first "/", appended to `root` as a relative
// path (so "//etc/passwd" stays below `root`). The name is resolved lexically
// ("." and ".." components, symbolic links left as they are); when it lands
// on `root` or below it and something exists there, that is the file,
// otherwise `root`'s "index.html", so that every path without a file of its
// own shows the start page. A name holding a NUL byte names nothing.
std::filesystem::path served_file(const std::filesystem::path& root, std::string_view path);

// The browser build's folder for a program in `program_folder`: `dist`
// beside it (a build tree), else `../share/dwellbook/dist` from it (an
// installed program in <prefix>/bin), else `dist` beside it all the same.
std::filesystem::path default_root(const std::filesystem::path& program_folder);

// 200 with the bytes of `served_file` and its content type, or 404
// "text/plain" "not found" when it cannot be read (missing, a folder,
// unreadable).
dwbkit::Reply static_file(const std::filesystem::path& root, std::string_view path);

}  // namespace server
