// The host-internal side of a document's print settings: how the document model builds and
// describes them, and how an ink finds how it prints.
#pragma once

#include <filesystem>
#include <string>

#include "document/PrintSettingsFile.h"
#include "host/IDs.h"
#include "host/UID.h"

class IDataBase;

namespace hostdoc {

// The print settings of a document workspace being built, and as the file writes them.
void InitPrintSettings(IDataBase* db, UID workspace, const qdoc::PrintSettings& print);
void DescribePrintSettings(IDataBase* db, UID workspace, qdoc::PrintSettings* print);
// The data implementation of the print settings: the file describes it in its own member, never as
// plug-in data.
bool IsPrintSettingsDataImpl(ImplementationID impl);

// How the ink `name` prints in the document's print settings: its entry there, else the defaults
// for its name (the process inks' usual screen angles and densities) and kind.
qdoc::InkOutput InkOutputOf(IDataBase* db, const std::string& name);

}  // namespace hostdoc
