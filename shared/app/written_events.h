// Recognises an events answer exactly as the JSON writer writes it (the
// kit's own "/api/events" body), so that a shell may pass it on as it
// stands instead of parsing it and writing the parse again.
#pragma once

#include <string_view>

namespace shared::app {

// True when `text` is an array of raw events exactly as the JSON writer
// writes one: compact, each object's keys "d", "id", "t" in that order,
// texts without escapes and valid UTF-8, each number in the writer's own
// form. Writing the text's parse then gives the text back byte for byte.
bool is_written_raw_events(std::string_view text);

}  // namespace shared::app
