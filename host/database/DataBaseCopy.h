// Copying objects from one database into another (or into the same one) under new UIDs, with the
// references among them remapped to the copies.
#pragma once

#include <map>
#include <vector>

#include "DataBase.h"

namespace hostdb {

// Copies the objects `uids` of `from` into `to`, each under a new UID of the same class, and fills
// `map` (when given) with old -> new for each of them. The copies read their images through that
// map, so references among the copied objects name the copies. A reference to an object outside the
// set names nothing in another database and reads as kInvalidUID there; inside one database it keeps
// naming the same object. Either every object is copied or, with the status saying why, none.
DBStatus CopyObjects(IDataBase* from, const std::vector<UID>& uids, DataBase* to, std::map<UID, UID>* map = nullptr);

}  // namespace hostdb
