// ICC profile facts through lcms2.
#include <lcms2.h>

#include "placed/PlacedFacts.h"

namespace hostplaced {
namespace {

// Takes the four bytes from the highest down, then trims the spaces that pad short signatures:
// 0x48535620 gives "HSV " and so "HSV".
std::string Signature(uint32 sig) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s += char((sig >> shift) & 0xFF);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// lcms2 reports errors through a context handler; this one keeps the first message.
void KeepError(cmsContext ctx, cmsUInt32Number, const char* text) {
  auto* out = static_cast<std::string*>(cmsGetContextUserData(ctx));
  if (out && out->empty() && text) *out = text;
}

}  // namespace

// Classes without a name of their own here fall back to the signature's characters, so an unlisted
// class still shows as text.
std::string IccFacts::ClassName() const {
  switch (deviceClass) {
    case cmsSigInputClass: return "Input";
    case cmsSigDisplayClass: return "Display";
    case cmsSigOutputClass: return "Output";
    case cmsSigLinkClass: return "Link";
    case cmsSigAbstractClass: return "Abstract";
    case cmsSigColorSpaceClass: return "ColorSpace";
    case cmsSigNamedColorClass: return "NamedColor";
    default: return Signature(deviceClass);
  }
}

std::string IccFacts::SpaceName() const {
  switch (colorSpace) {
    case cmsSigGrayData: return "Gray";
    case cmsSigRgbData: return "RGB";
    case cmsSigCmykData: return "CMYK";
    case cmsSigLabData: return "Lab";
    case cmsSigXYZData: return "XYZ";
    default: return Signature(colorSpace);
  }
}

std::optional<IccFacts> ReadIccProfile(const std::vector<uint8>& bytes, std::string* reason) {
  std::string error;
  // The address of error becomes the context's user data, where KeepError finds it, so error has
  // to outlive ctx.
  cmsContext ctx = cmsCreateContext(nullptr, &error);
  if (!ctx) {
    if (reason) *reason = "out of memory";
    return std::nullopt;
  }
  // Installed before the open, so that a message from a failed open can reach the reason below.
  cmsSetLogErrorHandlerTHR(ctx, KeepError);
  // Empty input never reaches lcms2; it takes the failure path with no library message to append.
  cmsHPROFILE p = bytes.empty() ? nullptr
                                : cmsOpenProfileFromMemTHR(ctx, bytes.data(), cmsUInt32Number(bytes.size()));
  if (!p) {
    if (reason) *reason = "not an ICC profile" + (error.empty() ? std::string() : ": " + error);
    cmsDeleteContext(ctx);
    return std::nullopt;
  }
  IccFacts facts;
  facts.deviceClass = uint32(cmsGetDeviceClass(p));
  facts.colorSpace = uint32(cmsGetColorSpace(p));
  char buf[512] = {};
  if (cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", buf, sizeof buf) > 0) facts.description = buf;
  // The profile was opened in ctx, so it is closed before the context goes. The facts hold copies
  // and need neither afterwards.
  cmsCloseProfile(p);
  cmsDeleteContext(ctx);
  return facts;
}

}  // namespace hostplaced
