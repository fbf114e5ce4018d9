// What the tests ask of a PDF the host wrote: that qpdf's own check accepts it, and that every font it
// uses carries its font program (embedded, and subset as a printer expects).
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

extern char** environ;

namespace pdfcheck {

// Runs `qpdf --check FILE` (the program, not a shell) and answers its exit status, -1 when it could
// not be started; what it printed goes to `output`.
inline int QpdfCheck(const std::filesystem::path& file, std::string* output) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string program = "qpdf", check = "--check", path = file.string();
  char* argv[] = {program.data(), check.data(), path.data(), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, "qpdf", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) output->append(buffer, size_t(n));
  ::close(fds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

struct FontFacts {
  std::string baseFont;
  std::string subtype;
  bool embedded = false;
  bool subset = false;  // the base name starts with six capitals and "+"
};

// Every simple or CID font dictionary of the file (a composite font through its descendant), wherever
// it is used (pages, forms, patterns).
inline std::vector<FontFacts> FontsOf(const std::filesystem::path& file) {
  QPDF pdf;
  pdf.processFile(file.c_str());
  std::vector<FontFacts> out;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/Font")) continue;
    const std::string subtype = object.getKey("/Subtype").isName() ? object.getKey("/Subtype").getName() : "";
    if (subtype == "/Type0") continue;  // its descendant is listed itself
    FontFacts f;
    f.subtype = subtype;
    if (object.getKey("/BaseFont").isName()) f.baseFont = object.getKey("/BaseFont").getName().substr(1);
    QPDFObjectHandle descriptor = object.getKey("/FontDescriptor");
    // A Type 3 font draws its glyphs with the file's own procedures: nothing outside is needed.
    f.embedded = subtype == "/Type3" || (descriptor.isDictionary() &&
                                         (descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") ||
                                          descriptor.hasKey("/FontFile3")));
    f.subset = f.baseFont.size() > 7 && f.baseFont[6] == '+' &&
               f.baseFont.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == 6;
    out.push_back(f);
  }
  return out;
}

}  // namespace pdfcheck
