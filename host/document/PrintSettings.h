// The host-internal side of a document's print settings and of a workspace's colour settings: how
// the document model builds and describes them, and how an ink finds how it prints.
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
// The colour settings of a document workspace being built (its profile objects are made in the
// document's database), and as the file writes them: relative profile paths for `writtenFor` when
// given.
void InitColorSettings(IDataBase* db, UID workspace, const qdoc::ColorSettings& color);
void DescribeColorSettings(IDataBase* db, UID workspace, const std::filesystem::path* writtenFor,
                           qdoc::ColorSettings* color);

// The data implementations and classes of the settings: the file describes them in its own
// sections, never as plug-in data.
bool IsPrintSettingsDataImpl(ImplementationID impl);
bool IsColorSettingsDataImpl(ImplementationID impl);
bool IsColorSettingsClass(ClassID cls);
inline bool IsSettingsDataImpl(ImplementationID impl) {
  return IsPrintSettingsDataImpl(impl) || IsColorSettingsDataImpl(impl);
}

// How the ink `name` prints in the document's print settings: its entry there, else the defaults
// for its name (the process inks' usual screen angles and densities) and kind.
qdoc::InkOutput InkOutputOf(IDataBase* db, const std::string& name);

}  // namespace hostdoc
