// Checked streaming of references between profiles and rules.
#include "rules/ReferenceStream.h"

#include <set>
#include <string>
#include <vector>

#include "host/IDataBase.h"
#include "host/IQRStream.h"
#include "host/Session.h"

namespace preflight::rules {
namespace {

// Marks the stream corrupt when `uid` names an object that exists but is not of the kind wanted.
bool IsOfKind(IQRStream* s, IDataBase* db, UID uid, IID iid, const char* what) {
  // True means "not refuted": with no database, an invalid UID or a UID that the database does not
  // know, there is no class to test.
  if (!db || !uid.IsValid() || !db->IsValidUID(uid)) return true;
  const ClassID cls = db->GetClass(uid);
  if (ClassHasInterface(cls, iid)) return true;
  s->SetFailure(StreamState::kCorrupt, "UID " + std::to_string(uid.Get()) + " among the " + what +
                                           " names an object of class " + std::to_string(cls.Get()) +
                                           ", which is not one of them");
  return false;
}

}  // namespace

// On reading, the references gather in `read` and reach `list` only after the last one has passed,
// so an early return leaves `list` untouched.
void ReadWriteReferences(IQRStream* s, IDataBase* db, UIDList& list, IID iid, const char* what) {
  if (!s) return;
  if (s->IsWriting()) {
    list.ReadWriteXferObject(s);
    return;
  }
  int32 count = 0;
  if (!s->XferCount(count, sizeof(uint32), what)) return;
  std::vector<UID> read;
  read.reserve(size_t(count));
  std::set<UID> seen;
  for (int32 i = 0; i < count; ++i) {
    UID uid;
    s->XferReference(uid);
    // The stream state is tested first, so a UID from a failed transfer is never looked up in the
    // database.
    if (!s->IsOk() || !IsOfKind(s, db, uid, iid, what)) return;
    // Invalid references are skipped before the duplicate test, or two dropped ones would count as
    // a repeat: 12, invalid, 15, invalid gives 12, 15.
    if (!uid.IsValid()) continue;
    if (!seen.insert(uid).second) {
      s->SetFailure(StreamState::kCorrupt, "UID " + std::to_string(uid.Get()) + " is named twice among the " + what);
      return;
    }
    read.push_back(uid);
  }
  list.Clear();
  for (UID uid : read) list.Append(uid);
}

void ReadWriteReference(IQRStream* s, IDataBase* db, UID& uid, IID iid, const char* what) {
  if (!s) return;
  // The transfer works on a copy; writing ends at the test below, and `uid` changes only after a
  // checked read.
  UID value = uid;
  s->XferReference(value);
  if (!s->IsReading() || !s->IsOk() || !IsOfKind(s, db, value, iid, what)) return;
  uid = value;
}

}  // namespace preflight::rules
