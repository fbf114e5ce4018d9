// The session's classes and the all-or-nothing application of boss definitions onto them.
#include "kernel/ClassRegistry.h"

#include <set>

namespace hostkernel {
namespace {

std::string Num(uint32 v) { return std::to_string(v); }

std::string ClassLabel(ClassID id, const std::string& name) {
  std::string s = "class " + Num(id.Get());
  if (!name.empty()) s += " \"" + name + "\"";
  return s;
}

// The name wins when both are set, the same preference resolveRef has in Apply.
std::string RefLabel(const ClassRef& ref) {
  if (!ref.name.empty()) return "\"" + ref.name + "\"";
  return Num(ref.id.Get());
}

bool HasIID(const std::vector<InterfaceEntry>& list, IID iid) {
  for (const InterfaceEntry& e : list)
    if (e.iid == iid) return true;
  return false;
}

// The fault of one (interface, implementation) pair, or empty when it is sound.
std::string CheckEntry(const InterfaceEntry& e, const ImplementationRegistry& impls) {
  if (!e.iid.IsValid()) return "an interface has ID 0";
  const std::string iface = "interface " + Num(e.iid.Get());
  // Refused because GetBossOf asks every object for this IID to reach its boss; a class must not
  // put its own implementation there.
  if (e.iid == kBossInfoIID) return iface + " is the host's boss information, which every boss has already";
  if (!e.impl.IsValid()) return iface + " names implementation 0";
  if (!impls.Contains(e.impl))
    return iface + " names unknown implementation " + Num(e.impl.Get()) +
           " (registered by no plug-in and not by the host)";
  return {};
}

// The fault of a list of pairs: a bad pair or an IID given twice.
std::string CheckEntries(const std::vector<InterfaceEntry>& list, const ImplementationRegistry& impls) {
  std::set<IID> seen;
  for (const InterfaceEntry& e : list) {
    if (std::string fault = CheckEntry(e, impls); !fault.empty()) return fault;
    if (!seen.insert(e.iid).second) return "interface " + Num(e.iid.Get()) + " is listed twice";
  }
  return {};
}

}  // namespace

// The pointer leads into fClasses, so the next Insert may invalidate it, as does an Apply that
// replaces the registry.
const ClassRegistry::ClassEntry* ClassRegistry::Find(ClassID cls) const {
  auto it = fIndex.find(cls);
  return it == fIndex.end() ? nullptr : &fClasses[it->second];
}

std::optional<ClassID> ClassRegistry::FindByName(const std::string& name) const {
  auto it = fByName.find(name);
  if (it == fByName.end()) return std::nullopt;
  return it->second;
}

// The caller must have checked that the ID and the name are both free: emplace keeps an existing
// key, which would leave the index pointing at the older class. The position is taken before
// push_back, when size() is the slot the entry is about to get.
void ClassRegistry::Insert(ClassEntry entry) {
  fIndex.emplace(entry.id, fClasses.size());
  fByName.emplace(entry.name, entry.id);
  fClasses.push_back(std::move(entry));
}

// Recurses up to the root class and merges on the way down. With a parent giving (1, 10), (2, 20)
// and own entries (2, 21), (3, 30), the result is (1, 10), (2, 21), (3, 30): interface 2 keeps its
// place and changes its implementation. A parent's add-ins are inherited too. The recursion ends
// only because Apply admits no parent loop.
std::vector<InterfaceEntry> ClassRegistry::Resolve(ClassID cls) const {
  const ClassEntry* c = Find(cls);
  if (!c) return {};
  std::vector<InterfaceEntry> out;
  if (c->parent.IsValid()) out = Resolve(c->parent);
  auto put = [&out](const InterfaceEntry& e) {
    for (InterfaceEntry& have : out) {
      if (have.iid == e.iid) {
        have.impl = e.impl;
        return;
      }
    }
    out.push_back(e);
  };
  for (const InterfaceEntry& e : c->own) put(e);
  for (const InterfaceEntry& e : c->addIns) put(e);
  return out;
}

// Works in passes over copies of both registries: implementation records, classes, parents, loop
// check, implementation names, add-ins. Each pass relies on the ones before it having covered
// every set, which is what lets sets refer to each other in any order.
Status ClassRegistry::Apply(std::vector<DefinitionSet> sets, ClassRegistry& classes,
                            ImplementationRegistry& impls) {
  ClassRegistry next = classes;
  // The copied entries share their live-object counters with the originals through shared_ptr, so
  // counts stay right after the copy takes over.
  ImplementationRegistry nextImpls = impls;
  auto fail = [](const std::string& source, const std::string& what) {
    return Status::Failure(kInvalidParameterError, source + ": " + what);
  };

  // Records first: the classes of any set may name them.
  for (DefinitionSet& set : sets) {
    for (ImplementationRecord& r : set.implementations) {
      if (Status s = nextImpls.Add(std::move(r), nullptr); !s.ok()) return fail(set.source, s.message);
    }
  }

  // Every class of every set, parents left for later so that sets may refer to each other.
  struct PendingParent {
    ClassID cls;
    ClassRef parent;
    // Points into `sets`, which is not resized while the parents are pending.
    const std::string* source;
  };
  std::vector<PendingParent> parents;
  for (const DefinitionSet& set : sets) {
    for (const ClassDefinition& def : set.classes) {
      const std::string label = ClassLabel(def.id, def.name);
      if (!def.id.IsValid()) return fail(set.source, label + ": ID 0 is not a class ID");
      if (def.name.empty()) return fail(set.source, label + ": the class has no name");
      // `next` already holds the classes of earlier sets and of this one, so the check covers
      // clashes with the session, between sets and within a file.
      if (const ClassEntry* had = next.Find(def.id)) {
        const std::string where = had->source == set.source ? "earlier in this file" : "in " + had->source;
        return fail(set.source, label + ": already defined " + where + ", as \"" + had->name + "\"");
      }
      if (auto other = next.FindByName(def.name))
        return fail(set.source, label + ": the name is already taken by class " + Num(other->Get()));
      if (std::string fault = CheckEntries(def.interfaces, nextImpls); !fault.empty())
        return fail(set.source, label + ": " + fault);
      // The parent stays invalid until the next pass, because it may be a class that is not
      // inserted yet.
      next.Insert(ClassEntry{def.id, def.name, kInvalidClass, def.interfaces, {}, set.source});
      if (def.parent.IsSet()) parents.push_back({def.id, def.parent, &set.source});
    }
  }

  auto resolveRef = [&next](const ClassRef& ref) -> std::optional<ClassID> {
    if (!ref.name.empty()) return next.FindByName(ref.name);
    if (next.Contains(ref.id)) return ref.id;
    return std::nullopt;
  };

  for (const PendingParent& p : parents) {
    // No class is inserted from here on, so references into fClasses stay valid.
    ClassEntry& entry = next.fClasses[next.fIndex.at(p.cls)];
    const std::string label = ClassLabel(entry.id, entry.name);
    std::optional<ClassID> parent = resolveRef(p.parent);
    if (!parent) return fail(*p.source, label + ": unknown parent class " + RefLabel(p.parent));
    entry.parent = *parent;
  }
  // A loop can only pass through classes of these sets, since older classes never had one.
  for (const PendingParent& p : parents) {
    // Needs every parent to be set, hence a pass of its own. For 7 with parent 8 and 8 with parent
    // 7, `seen` starts as {7}, takes 8, then meets 7 again and fails. A class that is its own
    // parent fails at the first step. A sound chain ends when Find gets the invalid parent of a
    // root class and answers nil.
    std::set<ClassID> seen{p.cls};
    for (const ClassEntry* c = next.Find(next.Find(p.cls)->parent); c; c = next.Find(c->parent)) {
      if (!seen.insert(c->id).second) {
        const ClassEntry* self = next.Find(p.cls);
        return fail(*p.source, ClassLabel(self->id, self->name) + ": its parent chain loops back to class " +
                                   Num(c->id.Get()));
      }
    }
  }

  for (const DefinitionSet& set : sets) {
    // Kept per set: naming an implementation twice in one set is a fault, while a later set may
    // replace the name an earlier one gave.
    std::set<ImplementationID> named;
    for (const auto& [id, name] : set.implementationNames) {
      const std::string label = "implementation name " + Num(id.Get()) + " \"" + name + "\"";
      if (!nextImpls.Contains(id))
        return fail(set.source,
                    label + ": no plug-in and not the host registered implementation " + Num(id.Get()));
      if (!named.insert(id).second) return fail(set.source, label + ": the implementation is named twice");
      nextImpls.SetName(id, name);
    }
  }

  // Must follow the loop check, since Resolve below would never return on a looping chain.
  for (const DefinitionSet& set : sets) {
    for (const AddInDefinition& addIn : set.addIns) {
      std::optional<ClassID> target = resolveRef(addIn.target);
      if (!target) return fail(set.source, "add-in to class " + RefLabel(addIn.target) + ": unknown class");
      ClassEntry& entry = next.fClasses[next.fIndex.at(*target)];
      const std::string label = "add-in to " + ClassLabel(entry.id, entry.name);
      if (std::string fault = CheckEntries(addIn.interfaces, nextImpls); !fault.empty())
        return fail(set.source, label + ": " + fault);
      // Resolved afresh for each add-in, so it includes what earlier add-ins of these sets put on
      // the class; two add-ins bringing the same interface to one class are refused. Unlike a
      // class's own entries, an add-in cannot replace an inherited implementation.
      const std::vector<InterfaceEntry> have = next.Resolve(entry.id);
      for (const InterfaceEntry& e : addIn.interfaces) {
        if (HasIID(have, e.iid))
          return fail(set.source, label + ": interface " + Num(e.iid.Get()) + " is already on the class");
      }
      entry.addIns.insert(entry.addIns.end(), addIn.interfaces.begin(), addIn.interfaces.end());
    }
  }

  // Every check has passed by now; until this point the caller's registries have not been touched.
  classes = std::move(next);
  impls = std::move(nextImpls);
  return {};
}

}  // namespace hostkernel
