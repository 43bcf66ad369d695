// Starting another program that outlives the ticker: by its absolute path, with its arguments as a
// list, never through a shell.
#pragma once

#include <string>
#include <vector>

namespace twticker {

// Starts `program` (an absolute path) with `arguments`, detached, in "/", its output discarded and
// its error stream the ticker's; returns why it could not, empty when it started.
std::string startDetachedProgram(const std::string& program,
                                 const std::vector<std::string>& arguments);

}  // namespace twticker
