// Numbers of the export area (the package's host block): the PDF preset objects and the exporter.
// Host-internal.
#pragma once

#include "host/IDs.h"

namespace hostexport {

constexpr ClassID kPDFExportPresetBoss{70578};
constexpr IID kPDFExportPresetIID{70579};
constexpr ImplementationID kPDFExportPresetImpl{70580};
constexpr ImplementationID kPDFPresetListImpl{70581};
constexpr ImplementationID kPDFExportPrefsImpl{70582};
constexpr ImplementationID kSessionPrefFlagImpl{70583};
constexpr ImplementationID kSessionPrefCmdDataImpl{70584};
constexpr ImplementationID kSessionPrefCmdImpl{70585};
constexpr ImplementationID kSessionPrefValueImpl{70586};
constexpr ImplementationID kExportServiceProviderImpl{70587};
constexpr ImplementationID kExportServiceImpl{70588};
constexpr ClassID kExportServiceBoss{70589};

}  // namespace hostexport
