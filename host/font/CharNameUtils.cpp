// The character-naming utilities on the utilities boss: Unicode names through ICU.
#include <unicode/uchar.h>

#include "font/FontIDs.h"
#include "host/HostIDs.h"
#include "host/ICharNameUtils.h"
#include "kernel/Kernel.h"

namespace hostfont {

namespace {

constexpr uint32 kLastCodePoint = 0x10FFFF;

// The name ICU gives in one of its choices; empty when it has none there.
std::string IcuName(UChar32 c, UCharNameChoice choice) {
  char buffer[256];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_charName(c, choice, buffer, int32_t(sizeof buffer), &status);
  if (U_FAILURE(status) || length <= 0 || length >= int32_t(sizeof buffer)) return {};
  return std::string(buffer, size_t(length));
}

class CharNameUtils final : public CQRUnknown<ICharNameUtils> {
 public:
  explicit CharNameUtils(IQRBoss* boss) : CQRUnknown(boss) {}

  bool16 GetCharName(uint32 codePoint, QRString* out) const override {
    if (!out) return kFalse;
    *out = QRString("");
    out->SetTranslatable(false);
    if (codePoint > kLastCodePoint) return kFalse;
    const UChar32 c = UChar32(codePoint);
    // The character's own name; else the alias that corrects a faulty name; else
    // ICU's label for the unnamed ("<control-0080>", "<unassigned-0378>").
    std::string name = IcuName(c, U_UNICODE_CHAR_NAME);
    if (name.empty()) name = IcuName(c, U_CHAR_NAME_ALIAS);
    if (name.empty()) name = IcuName(c, U_EXTENDED_CHAR_NAME);
    out->SetString(name);
    return name.empty() ? kFalse : kTrue;
  }
};

}  // namespace

void AddCharNameDefinitions(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<CharNameUtils>(kCharNameUtilsImpl, "kCharNameUtilsImpl"));
  set.addIns.push_back({kUtilsBoss, {{ICharNameUtils::kDefaultIID, kCharNameUtilsImpl}}});
}

}  // namespace hostfont
