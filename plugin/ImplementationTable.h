// The table of every implementation class of the plug-in: its ID, its name for listings, the part of
// the plug-in it belongs to and whether it persists. Registration itself goes through the factory
// records; this table names them and tells which ones must stream.
#pragma once

#include <span>
#include <string_view>

#include "host/IDs.h"

namespace preflight {

enum class Subsystem {
  kFrame,
  kEngine,
  kObjectModels,
  kProfilesAndRules,
  kScripting,
  kPackage,
  kPackageReports
};

// Whether a class streams through ReadWrite, and so whether its factory record carries readWrite.
enum class Persistence { kNone, kPersistent };

struct ImplementationTableRow {
  ImplementationID id;
  std::string_view name;
  Subsystem subsystem;
  Persistence persistence;
};

// All 179 rows, grouped by subsystem.
std::span<const ImplementationTableRow> ImplementationTable();

// The row of `id`; nil when the plug-in has no implementation of that ID.
const ImplementationTableRow* FindImplementationRow(ImplementationID id);

}  // namespace preflight
