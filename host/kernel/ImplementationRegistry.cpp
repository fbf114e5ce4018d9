// The session's implementation factory records by implementation ID, with the plug-in of each.
#include "kernel/ImplementationRegistry.h"

#include <atomic>

namespace hostkernel {

std::string DescribeOwner(PluginID plugin) {
  if (!plugin.IsValid()) return "the host";
  return "plug-in " + std::to_string(plugin.Get());
}

Status ImplementationRegistry::Add(ImplementationRecord record, LiveObjectCount live) {
  // Put together first because every refusal below starts with it, and while `record` still holds
  // its values.
  const std::string what =
      "implementation " + std::to_string(record.id.Get()) + " of " + DescribeOwner(record.plugin);
  if (!record.id.IsValid())
    return Status::Failure(kInvalidParameterError, what + " refused: ID 0 is not an implementation ID");
  if (!record.create || !record.destroy || !record.size)
    return Status::Failure(kInvalidParameterError,
                           what + " refused: its create, destroy or size function is missing");
  if (const Entry* first = Find(record.id))
    return Status::Failure(kInvalidParameterError, what + " refused: the ID is already registered by " +
                                                       DescribeOwner(first->record.plugin));
  // Copied out because the next line moves `record` away, and the order in which the call's
  // arguments are evaluated must not matter.
  const ImplementationID id = record.id;
  fEntries.emplace(id, Entry{std::move(record), std::move(live)});
  return {};
}

// Map nodes do not move, so the pointer survives later calls of Add. It does not survive
// ClassRegistry::Apply, which replaces the whole registry on success.
const ImplementationRegistry::Entry* ImplementationRegistry::Find(ImplementationID id) const {
  auto it = fEntries.find(id);
  return it == fEntries.end() ? nullptr : &it->second;
}

// An unknown ID is ignored without a word; ClassRegistry::Apply checks Contains first in order to
// report it.
void ImplementationRegistry::SetName(ImplementationID id, std::string name) {
  auto it = fEntries.find(id);
  if (it != fEntries.end()) it->second.record.name = std::move(name);
}

std::vector<ImplementationInfo> ImplementationRegistry::List() const {
  std::vector<ImplementationInfo> out;
  out.reserve(fEntries.size());
  // The map is ordered by ID, which gives the listing its increasing order without a sort.
  for (const auto& [id, e] : fEntries)
    out.push_back({id, e.record.name, e.record.plugin, e.record.readWrite != nullptr});
  return out;
}

}  // namespace hostkernel
