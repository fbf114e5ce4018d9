// Runs quill in a child process with pipes for its output.
#include "QuillRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace quilltest {
namespace {

// Reads both pipes until quill closes them or the deadline passes; false when it passed.
bool ReadAll(int outFd, int errFd, std::string* out, std::string* err, int timeoutSeconds) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  int open = 2;
  char buffer[4096];
  // One deadline covers the whole run, so a quill that keeps writing cannot extend it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Stopping at zero also keeps a negative timeout from poll, which would wait without limit.
    if (left.count() <= 0) break;
    const int ready = poll(fds, 2, int(left.count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hangup counts as readable: read first returns what is still in the pipe, then 0 at its
      // end.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        // poll skips negative descriptors, and the closing loop below uses the same mark to avoid
        // a second close.
        fds[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? out : err)->append(buffer, size_t(n));
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  return open == 0;
}

}  // namespace

QuillResult RunQuill(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                     const RunOptions& options) {
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec, so that quills run at the same time from several threads do not hold each
  // other's pipes open.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The copies made by dup2 do not inherit close-on-exec, so quill keeps its output and error
    // streams across execv.
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    // _exit skips the exit handlers and stdio buffers inherited from the test process.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : env) {
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(QUILL_EXECUTABLE));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUILL_EXECUTABLE, argv.data());
    // Reached only when execv fails; the caller then sees status 127.
    _exit(127);
  }
  // While the parent holds a write end, the pipes never reach their end and ReadAll would run to
  // its deadline.
  close(outPipe[1]);
  close(errPipe[1]);
  QuillResult result;
  // The kill comes before waitpid, which would otherwise block on a hung quill.
  if (!ReadAll(outPipe[0], errPipe[0], &result.out, &result.err, options.timeoutSeconds)) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // An exit code of 3 stays 3; death by SIGKILL (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TempFolder::TempFolder() {
  // mkdtemp replaces the six X characters in place, so the string must be writable.
  std::string pattern = (std::filesystem::temp_directory_path() / "quill-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  fPath = pattern;
}

TempFolder::~TempFolder() {
  // With an error code, remove_all reports failures there instead of throwing from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(fPath, ec);
}

}  // namespace quilltest
