// Test helpers for the core tests: fixture pages from tests/data, bytes made readable, and the
// tests' temporary folder.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/fixtures.h"
#include "support/temp_folder.h"

namespace twticker::test {

// Bytes as readable ASCII for test names and messages: other bytes as \xHH.
inline std::string printable(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += ch;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace twticker::test
