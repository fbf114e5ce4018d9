// Running the quill program with a chosen environment and capturing what it writes and answers.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quilltest {

struct QuillResult {
  int status = -1;
  std::string out;
  std::string err;
};

struct RunOptions {
  // The working folder of quill; the test's own when empty.
  std::filesystem::path cwd = {};
  // quill is killed when it runs longer (a hang fails the test instead of stopping the suite); its
  // status is then 128 + SIGKILL.
  int timeoutSeconds = 120;
};

// Runs quill with `args`; `env` entries are set (an empty value removes the variable) on top of the
// test's own environment.
QuillResult RunQuill(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env = {}, const RunOptions& options = {});

// A fresh temporary folder, removed when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return fPath; }

 private:
  std::filesystem::path fPath;
};

}  // namespace quilltest
