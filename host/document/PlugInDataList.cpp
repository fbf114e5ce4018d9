// The plug-ins a document records: those whose persistent implementations stream data of the
// document's objects (its plug-in objects and the add-ins on its host objects).
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "document/DocumentModel.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/IPlugInDataList.h"
#include "kernel/Kernel.h"

namespace hostdoc {
namespace {

// Finds the plug-ins with persistent data in a document by looking at the objects it holds now.
// RecordedPlugIns does the scan, and the count and the first/next walk repeat it on each call, so
// their answers follow changes in the document. The names are a snapshot instead, rebuilt whenever
// GetPlugInInfo is called.
constexpr ImplementationID kPlugInDataListImpl{70550};

// The result is free of duplicates and ordered by ID, which GetNextPlugIn relies on. A null
// database gives an empty set.
std::set<uint32> RecordedPlugIns(IDataBase* db) {
  std::set<uint32> plugins;
  if (!db) return plugins;
  std::unordered_map<uint32, std::pair<PluginID, bool>> implementations;
  for (const hostkernel::ImplementationInfo& i : hostkernel::ListImplementations())
    implementations[i.id.Get()] = {i.plugin, i.persistent};
  // Each class once: its persistent plug-in implementations name the plug-ins.
  std::unordered_map<uint32, std::vector<uint32>> ofClass;
  for (UID uid : db->GetAllUIDs()) {
    const ClassID cls = db->GetClass(uid);
    // A class without plug-in data still gets an (empty) entry, so its interfaces are not examined
    // again for the next object.
    auto [it, added] = ofClass.try_emplace(cls.Get());
    if (added) {
      for (const hostkernel::InterfaceEntry& e : hostkernel::GetClassInterfaces(cls)) {
        // Skips implementations that are not listed, do not persist, or carry no valid plug-in ID.
        auto impl = implementations.find(e.impl.Get());
        if (impl != implementations.end() && impl->second.second && impl->second.first.IsValid())
          it->second.push_back(impl->second.first.Get());
      }
    }
    plugins.insert(it->second.begin(), it->second.end());
  }
  return plugins;
}

class PlugInInfo final : public IPlugInInfo {
 public:
  // The list owns this object as a member, so the plain pointer cannot outlive it.
  explicit PlugInInfo(const IQRUnknown* list) : fList(list) {}
  void Refresh() override {
    fNames.clear();
    std::map<uint32, std::string> loaded;
    for (const hostkernel::PlugInInfo& p : hostkernel::ListPlugIns()) loaded[p.id.Get()] = p.name;
    // A recorded plug-in that is not among the loaded ones gets an empty name, so GetRecord still
    // reports it.
    for (uint32 id : RecordedPlugIns(::GetDataBase(fList))) fNames[id] = loaded.count(id) ? loaded[id] : "";
  }
  bool16 GetRecord(PluginID plugin, PlugInRecord* out) const override {
    auto it = fNames.find(plugin.Get());
    if (it == fNames.end()) return kFalse;
    if (out) out->name = QRString(std::string_view(it->second));
    return kTrue;
  }

 private:
  const IQRUnknown* fList;
  std::map<uint32, std::string> fNames;
};

class PlugInDataList : public CQRUnknown<IPlugInDataList> {
 public:
  explicit PlugInDataList(IQRBoss* boss) : CQRUnknown(boss), fInfo(this) {}
  IPlugInInfo* GetPlugInInfo() override {
    // The same object is returned each time, so a pointer from an earlier call sees the new names
    // as well.
    fInfo.Refresh();
    return &fInfo;
  }
  int32 GetPlugInCount() const override { return int32(RecordedPlugIns(::GetDataBase(this)).size()); }
  PluginID GetFirstPlugIn() const override {
    const std::set<uint32> all = RecordedPlugIns(::GetDataBase(this));
    return all.empty() ? kInvalidPlugin : PluginID(*all.begin());
  }
  PluginID GetNextPlugIn(PluginID previous) const override {
    const std::set<uint32> all = RecordedPlugIns(::GetDataBase(this));
    // Looks for the next higher ID, so previous need not be in the set any more: with 3, 7 and 9
    // recorded, 7 leads to 9, 5 leads to 7, and 9 ends the walk.
    auto it = all.upper_bound(previous.Get());
    return it == all.end() ? kInvalidPlugin : PluginID(*it);
  }

 private:
  PlugInInfo fInfo;
};

void DefinePlugInDataList(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<PlugInDataList>(kPlugInDataListImpl, "kPlugInDataListImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kDocBoss), {{kPlugInDataListIID, kPlugInDataListImpl}}});
}

const hostkernel::HostDefinitions gPlugInDataListDefinitions{"document-plugins", &DefinePlugInDataList};

}  // namespace
}  // namespace hostdoc
