// Members of the UID value types: instantiation through a UIDRef's database and the UID list.
#include "host/UID.h"

#include "host/IDataBase.h"
#include "host/IQRStream.h"

IQRUnknown* UIDRef::Instantiate(IID iid) const {
  if (IsNull()) return nullptr;
  return fDataBase->Instantiate(fUID, iid);
}

int32 UIDList::Location(UID uid) const {
  for (size_t i = 0; i < fUIDs.size(); ++i)
    if (fUIDs[i] == uid) return int32(i);
  return -1;
}

void UIDList::Insert(UID uid, int32 at) {
  if (at < 0 || at >= Length()) {
    fUIDs.push_back(uid);
    return;
  }
  fUIDs.insert(fUIDs.begin() + at, uid);
}

void UIDList::Remove(int32 at) {
  if (at < 0 || at >= Length()) return;
  fUIDs.erase(fUIDs.begin() + at);
}

void UIDList::ReadWriteXferObject(IQRStream* s) {
  if (!s) return;
  int32 count = Length();
  if (!s->XferCount(count, sizeof(uint32), "UIDs of a UID list")) return;
  if (s->IsWriting()) {
    for (UID uid : fUIDs) s->XferReference(uid);
    return;
  }
  // Read into a fresh list so that a truncated stream leaves the old list as it was.
  std::vector<UID> read;
  read.reserve(size_t(count));
  for (int32 i = 0; i < count; ++i) {
    UID uid;
    s->XferReference(uid);
    if (!s->IsOk()) return;
    // A reference that the stream's map drops names nothing in this database.
    if (uid.IsValid()) read.push_back(uid);
  }
  fUIDs = std::move(read);
}
