// What the command framework offers the other host areas.
#pragma once

class IDataBase;

namespace hostcommand {

// The database is going away: its undo and redo steps (with their cookies) and its invalidation
// handlers are deleted. Databases call it before they are destroyed, so that a later database at
// the same address never finds their steps.
void ForgetDataBase(IDataBase* db);

}  // namespace hostcommand
