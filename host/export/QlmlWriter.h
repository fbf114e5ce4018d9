// The QLML form of a document: the document's description (its .qdoc JSON text) as XML, written with
// pugixml (the mapping is in host/document/FORMAT.md, "QLML"). Host-internal; runs on any thread.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace hostexport {

// Writes `documentJson` as QLML to `file` (a new file, made exclusively); false with the reason.
// `progress` is told the part done (0 to 1) and may answer false to stop (false, empty reason).
bool WriteQlml(const std::string& documentJson, const std::filesystem::path& file,
               const std::function<bool(double done)>& progress, std::string* why);

// Whether `name` can stand as an XML element name as it is (ASCII letters, digits, "_", "-", ".",
// starting with a letter or "_", not starting with "xml" in any case).
bool IsPlainXmlName(const std::string& name);

}  // namespace hostexport
