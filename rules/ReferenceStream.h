// Streaming the references that profiles and rules keep to one another, checked on reading: a
// reference must name an object of the kind the field holds, and a list must not name one twice.
// Stored data that breaks this is corrupt, and the stream says so rather than leave a profile with
// rules that are not rules.
#pragma once

#include "host/IDs.h"
#include "host/UID.h"

class IDataBase;
class IQRStream;

namespace preflight::rules {

// Streams a list of references to objects with the interface `iid` (`what` names them in a failure,
// e.g. "rules of a profile"). On reading, the list keeps its old contents when the stream fails or is
// found corrupt. A reference that the stream's UID map drops is left out, as a UID list does; one
// that names an object not yet made (a copy, an undo still under way) is not judged.
void ReadWriteReferences(IQRStream* s, IDataBase* db, UIDList& list, IID iid, const char* what);

// Streams one reference to an object with the interface `iid`, or to none (kInvalidUID), with the
// same checks; on failure `uid` keeps its old value.
void ReadWriteReference(IQRStream* s, IDataBase* db, UID& uid, IID iid, const char* what);

}  // namespace preflight::rules
