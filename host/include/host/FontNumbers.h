// The numbers the host gives fonts, fixed once: the font engine's types, technologies, permission
// word and status, the host font object's technology codes, permission-list entries and status word,
// and the kinds of a text position's font reference. host/document/FORMAT.md ("Fonts") repeats them;
// host/font reads every one of them from the font files (FreeType) and never from elsewhere.
#pragma once

#include "host/Types.h"

namespace fontnum {

// ---- The font engine (the drawing's font dictionary) ----

// The engine's font type, 0 to 9. Type + 1 is the code the drawn-text rules report: 1 Type 1,
// 2 TrueType, 3 CID, 4 composite, 5 bitmap, 6 OpenType CFF, 7 OpenType CID, 8 OpenType TrueType,
// 9 Type 3, 10 any other format.
enum class EngineType : int32 {
  kType1 = 0,             // PostScript Type 1 (.pfb, .pfa, .t1), multiple master included
  kTrueType = 1,          // TrueType outlines in a .ttf/.ttc file, or a Type 42 wrapper
  kCID = 2,               // a CID-keyed PostScript font outside an OpenType file
  kComposite = 3,         // a font the host composes of others (never read from one file)
  kBitmap = 4,            // bitmap strikes only (PCF, BDF, Windows FNT, bitmap-only sfnt)
  kOpenTypeCFF = 5,       // OpenType with CFF or CFF2 outlines, name-keyed
  kOpenTypeCID = 6,       // OpenType with CID-keyed CFF outlines
  kOpenTypeTrueType = 7,  // TrueType outlines in a file its maker marks OpenType (.otf, .otc)
  kType3 = 8,             // glyphs as drawing procedures (only embedded in placed PDFs)
  kOther = 9,             // a format FreeType reads that is none of the above (PFR)
};
inline constexpr int32 kEngineTypeCount = 10;

// The engine's technology, 0 to 4: how the glyphs are described. Technology + 1 is what the
// drawn-text facts answer.
enum class EngineTechnology : int32 {
  kPostScriptOutlines = 0,  // Type 1, CFF, CFF2 and CID-keyed charstrings
  kTrueTypeOutlines = 1,    // quadratic glyf outlines
  kBitmaps = 2,             // bitmap strikes, no outlines
  kProcedures = 3,          // Type 3 drawing procedures
  kOtherOutlines = 4,       // any other outline format (PFR)
};
inline constexpr int32 kEngineTechnologyCount = 5;

// The engine's font status: 0 means the font is available as asked.
enum class EngineStatus : int32 {
  kAvailable = 0,
  kSubstituted = 1,  // the family is installed, the style is drawn from another face of it
  kMissing = 2,      // drawn with the fall-back face (or nothing)
};

// The engine's permission word. The low three bits all set (kUnrestricted) means the font may be
// embedded, subset and embedded as outlines; the drawn-text rules call a font protected when any of
// them is clear. The two bits above say how far an embedded copy may be used.
inline constexpr uint32 kPermitEmbedding = 0x01;   // OS/2 usage is not "restricted licence"
inline constexpr uint32 kPermitSubsetting = 0x02;  // fsType bit 8 ("no subsetting") clear
inline constexpr uint32 kPermitOutlines = 0x04;    // fsType bit 9 ("bitmap embedding only") clear
inline constexpr uint32 kPermitEditing = 0x08;     // usage "editable" or "installable"
inline constexpr uint32 kPermitInstalling = 0x10;  // usage "installable" (fsType bits 0-3 zero)
inline constexpr uint32 kUnrestricted = kPermitEmbedding | kPermitSubsetting | kPermitOutlines;
// Fonts whose format carries no permissions (Type 1 without FSType, PCF, BDF) have every bit.
inline constexpr uint32 kAllPermissions = 0x1F;

// OpenType OS/2 fsType bits.
inline constexpr uint16 kFsTypeRestricted = 0x0002;
inline constexpr uint16 kFsTypePreviewPrint = 0x0004;
inline constexpr uint16 kFsTypeEditable = 0x0008;
inline constexpr uint16 kFsTypeNoSubsetting = 0x0100;
inline constexpr uint16 kFsTypeBitmapOnly = 0x0200;

// The permission word of an fsType. Where a font sets more than one usage bit the least restrictive
// holds (editable over preview-and-print over restricted), as the OpenType rules say.
constexpr uint32 PermissionWordOfFsType(uint16 fsType) {
  uint32 word = 0;
  if (fsType & kFsTypeEditable) {
    word = kPermitEmbedding | kPermitEditing;
  } else if (fsType & kFsTypePreviewPrint) {
    word = kPermitEmbedding;
  } else if (fsType & kFsTypeRestricted) {
    word = 0;
  } else {
    word = kPermitEmbedding | kPermitEditing | kPermitInstalling;
  }
  if (!(fsType & kFsTypeNoSubsetting)) word |= kPermitSubsetting;
  if (!(fsType & kFsTypeBitmapOnly)) word |= kPermitOutlines;
  return word;
}
constexpr bool IsUnrestricted(uint32 permissionWord) {
  return (permissionWord & kUnrestricted) == kUnrestricted;
}

// ---- The host font object (IQRFont, the 15873 and 15875 look-ups) ----

// Status word. 1 is installed; 17 (installed + substituted) is a face whose family is installed
// but not the style the document names: the package inventory does not count it as missing, the
// preflight does. 2 is missing. 0 is never answered by a look-up.
inline constexpr int32 kFontStatusNone = 0;
inline constexpr int32 kFontStatusInstalled = 0x01;
inline constexpr int32 kFontStatusMissing = 0x02;
inline constexpr int32 kFontStatusSubstituted = 0x10;
inline constexpr int32 kFontStatusStyleSubstituted = kFontStatusInstalled | kFontStatusSubstituted;  // 17

constexpr bool IsFontStatusInstalled(int32 status) { return status == kFontStatusInstalled; }
// The bits the text attributes' missing-font test reads.
constexpr bool IsFontStatusMissing(int32 status) {
  return (status & (kFontStatusMissing | kFontStatusSubstituted)) != 0;
}
constexpr EngineStatus EngineStatusOf(int32 status) {
  if (status == kFontStatusInstalled) return EngineStatus::kAvailable;
  return status == kFontStatusStyleSubstituted ? EngineStatus::kSubstituted : EngineStatus::kMissing;
}

// Host technology codes (IQRFont::GetTechnology, an 8-bit value). The package inventory maps them
// to its own type numbers. OCF fonts (4, 5) are never read from files here; bitmap and other
// formats have no host technology (kHostTechUnknown).
enum class HostTechnology : int8 {
  kType1 = 0,
  kTrueType = 1,
  kCID = 2,
  kComposite = 3,
  kOCF = 4,
  kOCFComposite = 5,
  kOpenTypeCFF = 6,
  kOpenTypeCID = 7,
  kOpenTypeTrueType = 8,
  kUnknown = -1,
};

// The host technology of an engine type.
constexpr HostTechnology HostTechnologyOf(EngineType type) {
  switch (type) {
    case EngineType::kType1:
      return HostTechnology::kType1;
    case EngineType::kTrueType:
      return HostTechnology::kTrueType;
    case EngineType::kCID:
      return HostTechnology::kCID;
    case EngineType::kComposite:
      return HostTechnology::kComposite;
    case EngineType::kOpenTypeCFF:
      return HostTechnology::kOpenTypeCFF;
    case EngineType::kOpenTypeCID:
      return HostTechnology::kOpenTypeCID;
    case EngineType::kOpenTypeTrueType:
      return HostTechnology::kOpenTypeTrueType;
    default:
      return HostTechnology::kUnknown;
  }
}

// Permission-list entries (IQRFont::GetPermissions): the usage first, then one entry per further
// restriction. 3 and 5 mean the font may not be embedded in a package or an export. A font whose
// format carries no permissions has an empty list.
enum class PermissionEntry : int32 {
  kInstallable = 0,
  kEditable = 1,
  kPreviewAndPrint = 2,
  kRestricted = 3,  // restricted licence: no embedding
  kNoSubsetting = 4,
  kBitmapOnly = 5,  // only bitmaps may be embedded
};
constexpr bool IsEmbeddingForbidden(int32 entry) {
  return entry == int32(PermissionEntry::kRestricted) || entry == int32(PermissionEntry::kBitmapOnly);
}

// The host's script value for a font it does not classify by script (every font, here).
inline constexpr uint32 kScriptUnknown = 0x40000000;

// ---- Font references of a text position (interface 107522) ----

// Kind 1: the text is set in the first font, and the characters it lacks in the second (both are
// used). Kind 2: the text is set in the second font alone (the first is the font the text asks for,
// which is missing). Any other kind names no font.
inline constexpr int32 kFontReferenceNone = 0;
inline constexpr int32 kFontReferenceWithFallback = 1;
inline constexpr int32 kFontReferenceReplaced = 2;

}  // namespace fontnum
