// quill: the stand-in host application. It starts a session, loads the plug-in and runs a subcommand.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "Host.h"
#include "host/FileReader.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: quill [--version] [--help] <command> [args]\n"
               "\n"
               "  --version   print the version and exit\n"
               "  --help      print this help and exit\n"
               "\n"
               "commands:\n");
  // The names and summaries are string views, which need not end in a null character, so each is
  // printed with its length.
  for (const quill::CommandSpec& c : quill::Commands())
    std::fprintf(out, "  %-10.*s  %.*s\n", int(c.name.size()), c.name.data(), int(c.summary.size()),
                 c.summary.data());
  std::fprintf(out,
               "\n"
               "environment:\n"
               "  QUILL_PLUGIN  the plug-in library (default: ../plugins/libpreflight.so beside quill)\n"
               "  QUILL_HOME    the folder of the session workspace (default: $XDG_CONFIG_HOME/quill)\n");
}

}  // namespace

// Runs in stages: options that stand alone, the command's name, its arguments, then the host if
// the command needs one. The stages before the host return at once, so a usage mistake or a
// request for help starts no session.
int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return quill::kExitUsage;
  }
  const std::string_view first = argv[1];
  if (first == "--version") {
    std::printf("quill %s\n", QUILL_VERSION);
    return quill::kExitOk;
  }
  // Help that was asked for goes to stdout with success; the same text after a mistake goes to
  // stderr with the usage status.
  if (first == "--help" || first == "-h") {
    PrintUsage(stdout);
    return quill::kExitOk;
  }
  if (first.starts_with("-")) {
    std::fprintf(stderr, "quill: unknown option '%s'\n", FileReader::Excerpt(first).c_str());
    PrintUsage(stderr);
    return quill::kExitUsage;
  }
  const quill::CommandSpec* command = quill::FindCommand(first);
  if (!command) {
    std::fprintf(stderr, "quill: unknown command '%s'\n", FileReader::Excerpt(first).c_str());
    PrintUsage(stderr);
    return quill::kExitUsage;
  }

  quill::Invocation call;
  // The program's name and the command are skipped; argc is at least 2 here, so the range is valid
  // and may be empty.
  call.args.assign(argv + 2, argv + argc);
  // `quill <command> ... --help` explains the command without starting anything (a "--help" after
  // "--" is a file name).
  const auto end = std::find(call.args.begin(), call.args.end(), "--");
  if (std::any_of(call.args.begin(), end, [](const std::string& a) { return a == "--help" || a == "-h"; })) {
    std::printf("usage: quill %.*s%s%.*s\n\n%.*s\n", int(command->name.size()), command->name.data(),
                command->usage.empty() ? "" : " ", int(command->usage.size()), command->usage.data(),
                int(command->summary.size()), command->summary.data());
    return quill::kExitOk;
  }
  // A value from CheckArgs is the exit status to leave with; an empty result lets the command go
  // on.
  if (std::optional<int> status = quill::CheckArgs(*command, call)) return *status;
  const quill::Console console;

  // Stays null for a command that needs no host. It is declared after the console, so it is
  // destroyed before it on each return below.
  std::unique_ptr<quill::Host> host;
  if (command->needsHost != quill::NeedsHost::kNo) {
    quill::HostOptions options;
    options.plugIn = quill::FindPlugInLibrary();
    options.home = quill::FindHomeFolder();
    options.plugInOptional = command->needsHost == quill::NeedsHost::kPlugInOptional;
    std::string error;
    // A failed start ends the program before the command runs, while a start-up warning is only
    // printed and the command still goes ahead.
    host = quill::Host::Start(options, &error);
    if (!host) {
      std::fprintf(stderr, "quill: %s\n", quill::ShownMessage(error).c_str());
      return quill::kExitInput;
    }
    if (!host->StartupWarning().empty())
      std::fprintf(stderr, "quill: warning: %s\n", quill::ShownMessage(host->StartupWarning()).c_str());
    // The invocation only borrows the host; the unique_ptr keeps it alive through the run and the
    // shut-down.
    call.host = host.get();
  }
  int status = command->run(call);
  if (host) {
    // The workspace is saved at shut-down; losing it is not a success.
    const std::vector<std::string> problems = host->Shutdown();
    for (const std::string& p : problems)
      std::fprintf(stderr, "quill: shut-down: %s\n", quill::ShownMessage(p).c_str());
    // Only a success is changed: a command that already failed keeps its own status, even when the
    // shut-down has problems too.
    if (!problems.empty() && status == quill::kExitOk) status = quill::kExitInput;
  }
  return status;
}
