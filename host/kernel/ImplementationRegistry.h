// The session's implementation factory records by implementation ID, with the plug-in of each.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/Kernel.h"

namespace hostkernel {

// Counts the live implementation objects built from one plug-in's records, so that its library is
// never unmapped under them.
using LiveObjectCount = std::shared_ptr<std::atomic<int32>>;

class ImplementationRegistry {
 public:
  struct Entry {
    ImplementationRecord record;
    LiveObjectCount live;  // nil for the host's records
  };

  // Refuses a record without create, destroy or size, and a duplicate ID (the first stays); the
  // message names the ID and who registered it first.
  Status Add(ImplementationRecord record, LiveObjectCount live);
  const Entry* Find(ImplementationID id) const;
  bool Contains(ImplementationID id) const { return Find(id) != nullptr; }
  void SetName(ImplementationID id, std::string name);
  std::vector<ImplementationInfo> List() const;

 private:
  std::map<ImplementationID, Entry> fEntries;
};

// "the host" or "plug-in 80385", for messages.
std::string DescribeOwner(PluginID plugin);

}  // namespace hostkernel
