// quill's subcommands. Each lives in its own file (CmdInfo.cpp, ...) and adds itself to the table
// with one static registration:
//
//   const quill::CommandRegistration gInfo{{.name = "info", .summary = "list what the plug-in registers",
//                                           .needsHost = quill::NeedsHost::kYes, .run = &RunInfo,
//                                           .tooMany = "info takes no arguments"}};
//
// quill checks the command line against the registration (options, number of operands) before it
// starts anything, so that a wrong command line is a usage error whatever state the plug-in is in.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/FileReader.h"

namespace quill {

class Host;

enum class NeedsHost {
  kNo,
  kYes,
  // The session and the plug-in; when the plug-in cannot be loaded the command still runs, in a
  // session of the host alone, after a warning.
  kPlugInOptional,
};

// An option of a command; every option takes a value ("--profile NAME" or "--profile=NAME").
struct OptionSpec {
  std::string_view name;       // "--profile"
  std::string_view valueName;  // for the message when it is missing: "a profile name"
  // A switch: given alone, it takes no value ("--pdf"); its value reads "1".
  bool isSwitch = false;
};

struct ParsedArgs {
  // The words that are not options, in order.
  std::vector<std::string> operands;
  // The value of each option given, by its name.
  std::map<std::string, std::string, std::less<>> values;
  const std::string* Value(std::string_view option) const {
    auto it = values.find(option);
    return it == values.end() ? nullptr : &it->second;
  }
};

struct Invocation {
  // The words after the subcommand's name.
  std::vector<std::string> args;
  // The same, checked and split into options and operands (CheckArgs).
  ParsedArgs parsed;
  // The running host when the command asked for one; nil otherwise. Its plug-in may be missing
  // for a kPlugInOptional command (Host::HasPlugIn).
  Host* host = nullptr;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

struct CommandSpec {
  std::string_view name = {};
  std::string_view usage = {};    // what follows the name in the usage line
  std::string_view summary = {};  // one line for `quill --help`
  // Whether quill starts the session and loads the plug-in before running the command.
  NeedsHost needsHost = NeedsHost::kNo;
  // Answers an exit status (ExitStatus.h).
  int (*run)(Invocation& call) = nullptr;
  std::span<const OptionSpec> options = {};
  // How many operands the command takes, and what a usage error says when there are fewer or more.
  size_t minOperands = 0;
  size_t maxOperands = 0;
  std::string_view tooFew = {};
  std::string_view tooMany = {};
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

// Splits the command's words into its options and its operands (into call.parsed) and checks them
// against its registration. "--" ends the options: what follows is an operand even when it starts
// with "-" (a file named "-x"); "-" alone is an operand. An unknown option, an option without its
// value (or with an empty one), an option given twice and too few or too many operands are usage
// errors: written with the usage line, and kExitUsage answered. Nothing is answered when the words
// are sound.
std::optional<int> CheckArgs(const CommandSpec& command, Invocation& call);

// Whether a FILE operand names a book (.qbook) rather than a document.
bool IsBookFile(const std::filesystem::path& file);

// Why an input file cannot be read (no such file, is a directory, is a FIFO, permission denied, the
// name is too long, ...); no failure for a regular file that opens. Nothing is read or waited on.
FileReader::Failure InputFileFailure(const std::filesystem::path& file);
// Checks an input file before it is handed to a reader; when it cannot be read, writes
// "quill: FILE: cannot be read: <why>" and answers false.
bool CheckInputFile(const Invocation& call, const std::filesystem::path& file);

}  // namespace quill
