// quill's subcommands. Each lives in its own file (CmdInfo.cpp, ...) and adds itself to the table
// with one static registration:
//
//   const quill::CommandRegistration gInfo{{"info", "", "list what the plug-in registers",
//                                           quill::NeedsHost::kYes, &RunInfo}};
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

class Host;

enum class NeedsHost { kNo, kYes };

struct Invocation {
  // The words after the subcommand's name.
  std::vector<std::string> args;
  // The running host when the command asked for one; nil otherwise.
  Host* host = nullptr;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

struct CommandSpec {
  std::string_view name;
  std::string_view usage;    // what follows the name in the usage line
  std::string_view summary;  // one line for `quill --help`
  // Whether quill starts the session and loads the plug-in before running the command.
  NeedsHost needsHost;
  // Answers an exit status (ExitStatus.h).
  int (*run)(Invocation& call);
};

class CommandRegistration {
 public:
  explicit CommandRegistration(const CommandSpec& spec);
  CommandRegistration(const CommandRegistration&) = delete;
  CommandRegistration& operator=(const CommandRegistration&) = delete;
};

// Every registered command, sorted by name.
std::vector<CommandSpec> Commands();
// The command of that name; nil when there is none.
const CommandSpec* FindCommand(std::string_view name);

// Writes "quill: <message>" and the command's usage line to `err`; answers kExitUsage.
int UsageError(const Invocation& call, std::string_view command, const std::string& message);

}  // namespace quill
