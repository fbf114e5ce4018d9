// The table of subcommands.
#include "Command.h"

#include <algorithm>

#include "ExitStatus.h"

namespace quill {
namespace {

// Built on first use, so registrations in other files may run in any order.
std::vector<CommandSpec>& Table() {
  static std::vector<CommandSpec> table;
  return table;
}

}  // namespace

CommandRegistration::CommandRegistration(const CommandSpec& spec) { Table().push_back(spec); }

std::vector<CommandSpec> Commands() {
  std::vector<CommandSpec> sorted = Table();
  std::sort(sorted.begin(), sorted.end(),
            [](const CommandSpec& a, const CommandSpec& b) { return a.name < b.name; });
  return sorted;
}

const CommandSpec* FindCommand(std::string_view name) {
  const auto& table = Table();
  auto it = std::find_if(table.begin(), table.end(), [name](const CommandSpec& c) { return c.name == name; });
  return it == table.end() ? nullptr : &*it;
}

int UsageError(const Invocation& call, std::string_view command, const std::string& message) {
  std::fprintf(call.err, "quill: %s\n", message.c_str());
  if (const CommandSpec* spec = FindCommand(command))
    std::fprintf(call.err, "usage: quill %.*s%s%.*s\n", int(spec->name.size()), spec->name.data(),
                 spec->usage.empty() ? "" : " ", int(spec->usage.size()), spec->usage.data());
  return kExitUsage;
}

}  // namespace quill
