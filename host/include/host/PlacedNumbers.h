// The numbers the host gives facts of placed files, fixed once: image attribute tags, colour codes,
// profile states and types, the CMYK profile policy and the format types of placed files.
// host/document/FORMAT.md ("Placed files") repeats them; host/placed reads each from the files.
#pragma once

#include "host/Types.h"

namespace placednum {

// ---- Image attributes (IImageAttributes, 5895) ----

// Bits per sample: one value per sample of a pixel, the colour components first, then alpha and
// extra channels (a 1-bit image answers one value 1).
inline constexpr uint32 kTagBitsPerSample = 102;
// The image's colour code (below).
inline constexpr uint32 kTagColorCode = 103;

// ---- Colour codes (tag 103, IVectorColorData 26125) ----
// Gray (and one-bit), RGB, CMYK and Lab; an image of N other inks (a multichannel TIFF) answers
// kColorOneInk << (N - 1), one to eight inks. An indexed image answers the code of its palette's
// space. 0 is unknown.
inline constexpr int32 kColorUnknown = 0;
inline constexpr int32 kColorGray = 0x01;
inline constexpr int32 kColorRGB = 0x02;
inline constexpr int32 kColorCMYK = 0x04;
inline constexpr int32 kColorLab = 0x08;
inline constexpr int32 kColorOneInk = 0x20;
inline constexpr int32 kMaxInkCodeInks = 8;
constexpr int32 ColorCodeOfInks(int32 inks) {
  return inks >= 1 && inks <= kMaxInkCodeInks ? kColorOneInk << (inks - 1) : kColorUnknown;
}

// ---- Profile states of a placed image (IImageProfile, 31756) ----
// No profile of its own: the image embeds none (or one that does not fit its colour space) and the
// document assigns none, so the document's working profile colours it.
inline constexpr int32 kProfileStateWorking = 0;
// The profile the image embeds is used.
inline constexpr int32 kProfileStateEmbedded = 1;
// The document assigns the image a profile, overriding the embedded one (or the lack of one).
inline constexpr int32 kProfileStateOverridden = 2;

// ---- Profile types (IColorProfile, 31747) ----
inline constexpr int32 kProfileTypeNone = 0;
inline constexpr int32 kProfileTypeFile = 1;         // kept in a profile file
inline constexpr int32 kProfileTypeEmbedded = 2;     // embedded in the placed file
inline constexpr int32 kProfileTypeBuiltInRGB = 3;   // the built-in sRGB
inline constexpr int32 kProfileTypeBuiltInCMYK = 4;  // the host's default CMYK
// Types 2 to 8 are the host's own profiles (the package inventory counts them as in order).
inline constexpr int32 kFirstHostProfileType = 2;
inline constexpr int32 kLastHostProfileType = 8;

// ---- CMYK profile policy of placed graphics (IGraphicProfilePolicy, 31775) ----
inline constexpr int32 kPolicySpaceRGB = 1;
inline constexpr int32 kPolicySpaceCMYK = 2;
inline constexpr int32 kPolicyHonor = 0;   // the graphic's own profiles are used
inline constexpr int32 kPolicyIgnore = 1;  // they are ignored: the numbers print as they are

// ---- Format types of placed files (IPlacedFileFormat, 5899) ----
// A PDF (the only format whose files carry layers) is 0x9201; the others follow it.
inline constexpr uint32 kFormatUnknown = 0;
inline constexpr uint32 kFormatPDF = 0x9201;  // 37377
inline constexpr uint32 kFormatPNG = 0x9202;
inline constexpr uint32 kFormatJPEG = 0x9203;
inline constexpr uint32 kFormatTIFF = 0x9204;
inline constexpr uint32 kFormatEPS = 0x9205;

}  // namespace placednum
