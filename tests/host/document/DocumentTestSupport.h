// Shared helpers of the document tests: where the fixtures lie and reading a whole file as text.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace doctest {

inline std::string Fixture(const std::string& name) {
  return std::string(QUILL_TEST_DIR) + "/fixtures/" + name;
}

// The bytes of `file`; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string ReadFixture(const std::string& name) { return ReadText(Fixture(name)); }

}  // namespace doctest
