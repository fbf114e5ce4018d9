// Copying objects between databases with their references remapped.
#include "DataBaseCopy.h"

namespace hostdb {

DBStatus CopyObjects(IDataBase* from, const std::vector<UID>& uids, DataBase* to, std::map<UID, UID>* map) {
  if (!from || !to) return DBStatus::Failure(kInvalidParameterError, "copy of objects: no database given");
  // Every snapshot is taken before the first copy exists, so that a copy into the same database
  // never copies a copy.
  std::vector<std::pair<UID, IDataBase::Snapshot>> snapshots;
  for (UID uid : uids) {
    bool named = false;
    for (const auto& s : snapshots) named = named || s.first == uid;
    if (named) continue;  // the same UID named twice is copied once
    if (!from->IsValidUID(uid))
      return DBStatus::Failure(kInvalidParameterError, from->GetName() + ": cannot copy UID " +
                                                           std::to_string(uid.Get()) + ": no such object");
    snapshots.emplace_back(uid, from->CaptureSnapshot(uid));
  }
  UIDRemap remap;
  remap.unmapped = from == to ? UIDRemap::Unmapped::kKeep : UIDRemap::Unmapped::kInvalid;
  to->BeginTransaction();
  for (const auto& [old, snap] : snapshots) {
    const UID copy = to->NewUID(snap.cls);
    if (!copy.IsValid()) {
      const std::string why = to->GetLastErrorMessage();
      to->AbortTransaction();
      return DBStatus::Failure(kFailure, why);
    }
    remap.map.emplace(old, copy);
  }
  for (const auto& [old, snap] : snapshots)
    for (const auto& [impl, image] : snap.images) to->ReadImageInto(remap.map.at(old), impl, image, &remap);
  to->EndTransaction();
  if (map) map->insert(remap.map.begin(), remap.map.end());
  return {};
}

}  // namespace hostdb
