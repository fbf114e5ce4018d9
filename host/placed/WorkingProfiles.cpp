// Building the built-in working profiles with lcms2.
#include "placed/WorkingProfiles.h"

#include <lcms2.h>

#include <algorithm>
#include <mutex>

namespace hostplaced {
namespace {

// Takes over the profile and closes it on every path, so callers must not use or close it
// afterwards. A null profile or a failed save gives an empty vector.
std::vector<uint8> Save(cmsHPROFILE p) {
  std::vector<uint8> out;
  cmsUInt32Number n = 0;
  // The first call, without a buffer, only asks for the size; the second writes into a buffer of
  // that size.
  if (p && cmsSaveProfileToMem(p, nullptr, &n) && n > 0) {
    out.resize(n);
    if (!cmsSaveProfileToMem(p, out.data(), &n)) out.clear();
  }
  if (p) cmsCloseProfile(p);
  return out;
}

// The two transforms the table samplers need, passed to them as the cargo pointer. They must stay
// alive until both tables have been sampled.
struct Converters {
  cmsHTRANSFORM rgbToLab = nullptr;
  cmsHTRANSFORM labToRgb = nullptr;
};

// CMYK (16-bit) to Lab through the simple ink model: each ink takes away its complement of light.
int CmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto* cv = static_cast<const Converters*>(cargo);
  // Full cyan alone gives RGB (0, 1, 1); adding half black halves what is left, to (0, 0.5, 0.5).
  const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
  const cmsUInt16Number rgb[3] = {cmsUInt16Number((1 - c) * (1 - k) * 65535 + 0.5),
                                  cmsUInt16Number((1 - m) * (1 - k) * 65535 + 0.5),
                                  cmsUInt16Number((1 - y) * (1 - k) * 65535 + 0.5)};
  cmsDoTransform(cv->rgbToLab, rgb, out, 1);
  // A false return would make lcms2 stop sampling, leaving the table unfinished.
  return TRUE;
}

// Lab to CMYK: to sRGB, then black from the grey component and the rest in C, M and Y.
int LabToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto* cv = static_cast<const Converters*>(cargo);
  cmsUInt16Number rgb[3];
  cmsDoTransform(cv->labToRgb, in, rgb, 1);
  const double r = rgb[0] / 65535.0, g = rgb[1] / 65535.0, b = rgb[2] / 65535.0;
  // Black is what the brightest channel lacks, so at least one of C, M and Y comes out as zero.
  // RGB (0.5, 0.25, 0) gives K 0.5, C 0, M 0.5 and Y 1, which CmykToLab's formula turns back into
  // the same RGB.
  const double k = 1 - std::max({r, g, b});
  const double d = 1 - k;
  // For pure black the divisor is zero, so the colour inks are set to 0 and K carries it all.
  const auto ink = [&](double v) { return d <= 1e-9 ? 0.0 : (1 - v - k) / d; };
  const double cmyk[4] = {ink(r), ink(g), ink(b), k};
  // Clamping absorbs small floating-point overshoots that would wrap in the 16-bit cast.
  for (int i = 0; i < 4; ++i) out[i] = cmsUInt16Number(std::clamp(cmyk[i], 0.0, 1.0) * 65535 + 0.5);
  return TRUE;
}

std::vector<uint8> BuildDefaultCmyk() {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  Converters cv;
  cv.rgbToLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
  cv.labToRgb = cmsCreateTransform(lab, TYPE_Lab_16, srgb, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  std::vector<uint8> bytes;
  // If the placeholder or either transform could not be made, the whole build is skipped and the
  // result is empty.
  if (p && cv.rgbToLab && cv.labToRgb) {
    // Version 2, whose lut16 tag takes a plain colour table in each direction.
    cmsSetProfileVersion(p, 2.4);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsMLU* desc = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(desc, "en", "US", kDefaultCmykDescription);
    cmsWriteTag(p, cmsSigProfileDescriptionTag, desc);
    cmsMLU* copyright = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(copyright, "en", "US", "No copyright, use freely");
    cmsWriteTag(p, cmsSigCopyrightTag, copyright);
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* a2b = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine points on each of four ink axes make 6561 nodes; the reverse table below has 17 on each
    // of three Lab axes, 4913 nodes. Both start without values and are filled by the samplers.
    cmsStage* a2bClut = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(a2bClut, CmykToLab, &cv, 0);
    // The pipeline owns the stage from here on, so cmsPipelineFree releases it and there is no
    // separate free.
    cmsPipelineInsertStage(a2b, cmsAT_END, a2bClut);
    cmsPipeline* b2a = cmsPipelineAlloc(nullptr, 3, 4);
    cmsStage* b2aClut = cmsStageAllocCLut16bit(nullptr, 17, 3, 4, nullptr);
    cmsStageSampleCLut16bit(b2aClut, LabToCmyk, &cv, 0);
    cmsPipelineInsertStage(b2a, cmsAT_END, b2aClut);
    // One table per direction serves every intent.
    cmsWriteTag(p, cmsSigAToB0Tag, a2b);
    cmsWriteTag(p, cmsSigBToA0Tag, b2a);
    cmsLinkTag(p, cmsSigAToB1Tag, cmsSigAToB0Tag);
    cmsLinkTag(p, cmsSigAToB2Tag, cmsSigAToB0Tag);
    cmsLinkTag(p, cmsSigBToA1Tag, cmsSigBToA0Tag);
    cmsLinkTag(p, cmsSigBToA2Tag, cmsSigBToA0Tag);
    // Writing a tag stores a copy, so the pipelines and text objects are still ours to free.
    cmsPipelineFree(a2b);
    cmsPipelineFree(b2a);
    cmsMLUfree(desc);
    cmsMLUfree(copyright);
    bytes = Save(p);
    // Save has already closed the profile; clearing the pointer keeps the close below from doing
    // it again.
    p = nullptr;
  }
  if (p) cmsCloseProfile(p);
  if (cv.rgbToLab) cmsDeleteTransform(cv.rgbToLab);
  if (cv.labToRgb) cmsDeleteTransform(cv.labToRgb);
  cmsCloseProfile(srgb);
  cmsCloseProfile(lab);
  return bytes;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference may be held.
// Initialisation of a function's static is thread-safe, so simultaneous first callers get one
// build.
const std::vector<uint8>& SrgbProfileBytes() {
  static const std::vector<uint8> bytes = Save(cmsCreate_sRGBProfile());
  return bytes;
}

// An empty result is cached as well: a failed build is not tried again.
const std::vector<uint8>& DefaultCmykProfileBytes() {
  static const std::vector<uint8> bytes = BuildDefaultCmyk();
  return bytes;
}

}  // namespace hostplaced
