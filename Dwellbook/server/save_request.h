// The kit request behind the browser build's "Save" of category overrides.
#pragma once

#include <string>
#include <string_view>

namespace server {

// "/api/overrides/save?map=<m>" followed by "&groups=<g>" when there are
// groups. When `body` is a JSON object whose "overrides" is an object, m is
// that object written compactly and g its "groups" written compactly, if that
// is an object or an array. Any other body (not JSON, not an object, no
// "overrides" object) is sent whole as m, with U+FFFD in place of bytes that
// are not UTF-8, and without groups: the kit then says what is wrong with it.
// Both texts are percent-encoded with `encode_form_value`.
std::string overrides_save_request(std::string_view body);

// `utf8` with letters, marks and digits kept as they are (Unicode categories
// L, M and N, so "é" and "٣" stay) and every other character written as "%"
// and two upper-case hexadecimal digits per UTF-8 byte. Bytes that are not
// UTF-8 are written as "%XX" too.
std::string encode_form_value(std::string_view utf8);

}  // namespace server
