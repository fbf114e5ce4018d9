// The marks of a profile file, made from translatable keys translated when made, the same for the
// export policy and the import validation.
#pragma once

#include "host/IDs.h"
#include "host/QRString.h"
#include "host/WideString.h"

namespace preflight::rules {

// The snippet type of profile files, in their configuration instruction.
inline constexpr std::string_view kProfileSnippetType = "PreflightProfile";
// The classes of the interchange policies (their bosses) and the script type of a profile element.
constexpr ClassID kPreflightProfileExportBoss{80457};
constexpr ClassID kPreflightProfileSnippetBoss{80458};
constexpr ClassID kPreflightProfileImportBoss{80459};

// The translation of "pi_for_SnippetQLX": the snippet's QLX type.
inline WideString ProfileQLXType() {
  return WideString(QRString("pi_for_SnippetQLX", QRString::TranslateDuringCall::kYes).Units());
}
// The translation of "pi_for_SnippetType": the key of the configuration instruction.
inline WideString SnippetTypeKey() {
  return WideString(QRString("pi_for_SnippetType", QRString::TranslateDuringCall::kYes).Units());
}

}  // namespace preflight::rules
