// The test data of tests/data: fixture pages, answers and settings, read as raw bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace twticker::test {

// The raw bytes of a fixture file of tests/data; a missing fixture is the test's own fault and
// throws, so that it fails instead of testing an empty page.
inline std::string readFixture(std::string_view name) {
  const std::filesystem::path path = std::filesystem::path(TWTICKER_TEST_DATA_DIR) / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace twticker::test
