// Host-internal helpers of the font area shared by its implementations.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "font/FontModel.h"
#include "host/UID.h"

namespace hostfont {

// Two style names of one face ("" and "Regular" are the same face).
bool SameStyle(std::string_view a, std::string_view b);
// Forgets every declaration (a new session starts with none).
void ResetDeclaredFonts();
// The kFontFamilyBoss UIDs of `db`, in the order the document names its families.
std::vector<UID> FamilyUIDs(IDataBase* db);
// True when `db` (or, for nil, any open database) names the font.
bool IsFontDeclared(const IDataBase* db, std::string_view family, std::string_view style);
// The declared font whose face name is `faceName`, else the declared family of that name (regular
// style); nullopt when no open document names it.
std::optional<DocumentFontSpec> FindDeclaredFace(std::string_view faceName);

}  // namespace hostfont
