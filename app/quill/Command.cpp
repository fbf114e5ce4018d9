// The table of subcommands.
#include "Command.h"

#include <algorithm>

#include "Console.h"
#include "ExitStatus.h"
#include "host/FileReader.h"

namespace quill {
namespace {

// Built on first use, so registrations in other files may run in any order.
std::vector<CommandSpec>& Table() {
  static std::vector<CommandSpec> table;
  return table;
}

}  // namespace

// The spec is copied, but its string_views and option span still point at the caller's data, which
// must live as long as the table. String literals do.
CommandRegistration::CommandRegistration(const CommandSpec& spec) { Table().push_back(spec); }

// Sorts a copy, so the table keeps its registration order and pointers handed out by FindCommand
// keep naming the same command.
std::vector<CommandSpec> Commands() {
  std::vector<CommandSpec> sorted = Table();
  std::sort(sorted.begin(), sorted.end(),
            [](const CommandSpec& a, const CommandSpec& b) { return a.name < b.name; });
  return sorted;
}

// The pointer leads into the table's vector, so a later registration that makes it grow would
// invalidate it. If two commands share a name, the one registered first is found.
const CommandSpec* FindCommand(std::string_view name) {
  const auto& table = Table();
  auto it = std::find_if(table.begin(), table.end(), [name](const CommandSpec& c) { return c.name == name; });
  return it == table.end() ? nullptr : &*it;
}

int UsageError(const Invocation& call, std::string_view command, const std::string& message) {
  std::fprintf(call.err, "quill: %s\n", message.c_str());
  // A command name that is not in the table gets the message without a usage line. The views are
  // printed with explicit lengths because a string_view need not end in a null byte.
  if (const CommandSpec* spec = FindCommand(command))
    std::fprintf(call.err, "usage: quill %.*s%s%.*s\n", int(spec->name.size()), spec->name.data(),
                 spec->usage.empty() ? "" : " ", int(spec->usage.size()), spec->usage.data());
  return kExitUsage;
}

std::optional<int> CheckArgs(const CommandSpec& command, Invocation& call) {
  ParsedArgs& out = call.parsed;
  out = {};
  auto find = [&](std::string_view name) -> const OptionSpec* {
    auto it = std::find_if(command.options.begin(), command.options.end(),
                           [&](const OptionSpec& o) { return o.name == name; });
    return it == command.options.end() ? nullptr : &*it;
  };
  const std::vector<std::string>& args = call.args;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      out.operands.insert(out.operands.end(), args.begin() + long(i) + 1, args.end());
      break;
    }
    // Empty words and "-" count as operands too. A word such as "-5" does not: it goes on to the
    // option lookup and is refused as unknown unless "--" came before it.
    if (a.size() < 2 || a[0] != '-') {
      out.operands.push_back(a);
      continue;
    }
    const size_t equals = a.find('=');
    // Without "=" the position is npos and substr takes the whole word. Only the first "=" splits,
    // so "--profile=a=b" gives the name "--profile" and the value "a=b".
    const std::string_view name = std::string_view(a).substr(0, equals);
    const OptionSpec* spec = name.starts_with("--") ? find(name) : nullptr;
    if (!spec) return UsageError(call, command.name, "unknown option " + FileReader::Excerpt(a));
    std::string value;
    if (spec->isSwitch) {
      if (equals != std::string::npos) return UsageError(call, command.name, std::string(spec->name) + " takes no value");
      // emplace leaves an existing entry alone and answers false in `second`, which is how a
      // repeated option is noticed.
      if (!out.values.emplace(std::string(spec->name), "1").second)
        return UsageError(call, command.name, std::string(spec->name) + " is given twice");
      continue;
    }
    if (equals != std::string::npos)
      value = a.substr(equals + 1);
    else if (i + 1 < args.size())
      value = args[++i];
    // Catches both "--profile=" and an option that is the last word. The separate form takes the
    // next word whatever it looks like, so "--profile --pdf" gives the value "--pdf".
    if (value.empty())
      return UsageError(call, command.name, std::string(spec->name) + " needs " + std::string(spec->valueName));
    if (!out.values.emplace(std::string(spec->name), std::move(value)).second)
      return UsageError(call, command.name, std::string(spec->name) + " is given twice");
  }
  // Operands are counted only after all words are split, so a bad option is reported ahead of a
  // wrong count.
  if (out.operands.size() < command.minOperands) return UsageError(call, command.name, std::string(command.tooFew));
  if (out.operands.size() > command.maxOperands) return UsageError(call, command.name, std::string(command.tooMany));
  return std::nullopt;
}


FileReader::Failure InputFileFailure(const std::filesystem::path& file) {
  // Opening it (without reading a byte) also tells a file that the system will not let us read.
  std::vector<uint8> none;
  return FileReader::ReadHead(file, none, 0);
}

bool CheckInputFile(const Invocation& call, const std::filesystem::path& file) {
  const FileReader::Failure f = InputFileFailure(file);
  if (!f) return true;
  std::fprintf(call.err, "quill: %s: cannot be read: %s\n", Shown(file.string()).c_str(),
               FileReader::Reason(f).c_str());
  return false;
}

}  // namespace quill
