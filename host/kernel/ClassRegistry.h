// The session's classes: each class's own interfaces, its parent, the add-ins put onto it, and the
// resolved list of (interface, implementation) pairs a boss of the class is built from.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/ImplementationRegistry.h"
#include "kernel/Kernel.h"

namespace hostkernel {

class ClassRegistry {
 public:
  struct ClassEntry {
    ClassID id;
    std::string name;
    ClassID parent;
    std::vector<InterfaceEntry> own;
    std::vector<InterfaceEntry> addIns;
    std::string source;  // where it was defined, for messages
  };

  bool Contains(ClassID cls) const { return fIndex.contains(cls); }
  const ClassEntry* Find(ClassID cls) const;
  std::optional<ClassID> FindByName(const std::string& name) const;

  // The interfaces of a boss of `cls`: the parent's, then the class's own (replacing the parent's
  // implementation of the same IID in place), then the add-ins. Empty for an unknown class.
  std::vector<InterfaceEntry> Resolve(ClassID cls) const;

  // Every class, in definition order.
  const std::vector<ClassEntry>& Classes() const { return fClasses; }

  // Applies `sets` onto `classes` and `impls`, all or nothing: on failure both are left untouched and
  // the message names the source, the class and the fault.
  static Status Apply(std::vector<DefinitionSet> sets, ClassRegistry& classes, ImplementationRegistry& impls);

 private:
  void Insert(ClassEntry entry);

  std::vector<ClassEntry> fClasses;
  std::unordered_map<ClassID, size_t> fIndex;
  std::unordered_map<std::string, ClassID> fByName;
};

}  // namespace hostkernel
