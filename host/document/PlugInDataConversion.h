// Bringing plug-ins' data up to date when a database is opened: the versions a database keeps, the
// conversion signal for a database whose data is older, and the current versions written back.
#pragma once

#include "host/IDs.h"

class IDataBase;
class IPlugInDataVersions;

namespace hostdoc {

// The implementation of the versions a database keeps (described in a document file by its own key).
constexpr ImplementationID kPlugInDataVersionsImpl{70803};

// For each plug-in whose current data version the session knows (IPlugInDataVersions on the
// session): when the database holds plug-in data (`holdsPlugInData`) and keeps no version of that
// plug-in, or an older one, the conversion signal is sent for it. Afterwards the database keeps the
// current versions, which its next save writes.
void ConvertPlugInData(IDataBase* db, bool holdsPlugInData);

// The versions a database keeps on its root object; nil when the root has none.
IPlugInDataVersions* QueryStoredVersions(IDataBase* db);

}  // namespace hostdoc
