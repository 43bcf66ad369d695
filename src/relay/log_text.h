// Text from the service made fit for the relay's log: one line, printable bytes only.
#pragma once

#include <string>
#include <string_view>

namespace twticker::relay {

// Bytes outside printable ASCII (control characters, DEL, and anything of 0x80 and up) as
// "\xNN", so that no text from the service can end a log line or send the terminal an escape.
std::string printable(std::string_view text);

}  // namespace twticker::relay
