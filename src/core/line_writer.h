// Where a part's lines go (the standard error stream, the relay's log, a test's list): one line
// at a time, without its line end. Every part that writes lines takes one of these.
#pragma once

#include <functional>
#include <string>

namespace twticker {

using LineWriter = std::function<void(const std::string& line)>;

}  // namespace twticker
