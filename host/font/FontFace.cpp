// Reading a face with FreeType from bytes the file reader gave, and answering its facts and glyphs.
#include "font/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_CID_H
#include FT_FONT_FORMATS_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_TYPE1_TABLES_H

#include <algorithm>
#include <cctype>
#include <limits>
#include <mutex>
#include <string_view>

#include "host/FileReader.h"

namespace hostfont {

namespace {

// FreeType's texts for its error codes (its own table, built the way its headers offer it).
struct FreeTypeErrorText {
  int code;
  // Null only in the entry that closes the table.
  const char* text;
};
#undef FTERRORS_H_
// FreeType's error header is a list of macro calls. These definitions turn each call into a code
// and text pair and the list's ends into braces, so that the include below supplies the body of
// the array.
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST \
  { 0, nullptr }          \
  }                       \
  ;
constexpr FreeTypeErrorText kFreeTypeErrors[] =
#include FT_ERRORS_H

    const char * FreeTypeText(FT_Error error) {
  // The closing entry has code 0 and no text, so the text is tested before it can be returned.
  for (const FreeTypeErrorText& t : kFreeTypeErrors)
    if (t.text && t.code == error) return t.text;
  return nullptr;
}

// True when the bytes open the way some font format does (an sfnt or collection, WOFF, a PFB
// segment, a PostScript font, BDF, PCF, Windows FNT), so that a file FreeType refuses is a damaged
// font rather than something else.
bool LooksLikeFont(const std::vector<uint8>& b) {
  // The length is tested first, so a file shorter than the magic is never read past its end.
  auto starts = [&](std::string_view magic) {
    return b.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), b.begin(), [](char m, uint8 c) { return uint8(m) == c; });
  };
  // Magics with zero bytes need their length spelled out: taken as a C string, the first would be
  // empty, and an empty magic matches every file.
  for (std::string_view magic :
       {std::string_view("\0\1\0\0", 4), std::string_view("OTTO"), std::string_view("true"),
        std::string_view("typ1"), std::string_view("ttcf"), std::string_view("wOFF"),
        std::string_view("wOF2"), std::string_view("\x80\x01", 2), std::string_view("%!PS-AdobeFont"),
        std::string_view("%!FontType1"), std::string_view("STARTFONT"), std::string_view("\1fcp", 4),
        std::string_view("MZ")})
    if (starts(magic)) return true;
  return false;
}

// FreeType's error alone does not tell a damaged font from a file of another kind, so the opening
// bytes decide which message is given.
std::string FreeTypeReason(FT_Error error, const std::vector<uint8>& bytes) {
  const char* text = FreeTypeText(error);
  const std::string detail = text ? std::string(text) : "error " + std::to_string(error);
  if (!LooksLikeFont(bytes)) return "not a font file (FreeType knows no font format in it)";
  return "the font file is damaged or truncated (FreeType: " + detail + ")";
}

// One FreeType library for the process; FreeType objects are only touched under its lock. It is
// never destroyed: faces kept by other static objects are released during exit, in no fixed order.
struct FreeTypeLibrary {
  std::mutex lock;
  FT_Library library = nullptr;
  // Kept from the one attempt to start FreeType; Open reports it for each face asked for after a
  // failure.
  FT_Error initError = 0;
  FreeTypeLibrary() { initError = FT_Init_FreeType(&library); }
};
FreeTypeLibrary& FreeType() {
  static FreeTypeLibrary* instance = new FreeTypeLibrary;
  return *instance;
}

// Big-endian, as sfnt files are. Nothing checks the range here, so callers must make sure that
// four bytes follow. The casts come before the shifts so that a high first byte does not shift
// into the sign bit of an int.
uint32 ReadU32(const std::vector<uint8>& b, uint64 at) {
  return uint32(b[at]) << 24 | uint32(b[at + 1]) << 16 | uint32(b[at + 2]) << 8 | uint32(b[at + 3]);
}
uint16 ReadU16(const std::vector<uint8>& b, uint64 at) { return uint16(b[at] << 8 | b[at + 1]); }

// 0x676C7966 gives "glyf". Bytes outside printable ASCII become "?", so a damaged tag cannot put
// control characters into a message.
std::string TagText(uint32 tag) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = char((tag >> shift) & 0xFF);
    s += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return s;
}

// FreeType drops an sfnt table that runs past the end of the file and reads the rest, so a font
// cut short after its glyph tables still opens: the table directory is checked here. Empty when
// every table of the face lies within the bytes.
std::string CheckSfntDirectory(const std::vector<uint8>& b, int32 faceIndex) {
  // Held in 64 bits, like the offsets below, so that adding two 32-bit values from the file cannot
  // wrap around and pass a check.
  const uint64 size = b.size();
  if (size < 12) return "the font file is truncated (no table directory)";
  uint32 signature = ReadU32(b, 0);
  uint64 dir = 0;
  if (signature == 0x74746366 /* ttcf */) {
    uint32 count = ReadU32(b, 8);
    // The low 16 bits number the face and the bits above them a named instance: 0x20001 is face 1,
    // instance 2.
    uint32 face = uint32(faceIndex) & 0xFFFF;
    // The offsets follow a 12-byte header, four bytes each. Face 2 has its offset at bytes 20 to
    // 23, so the file needs at least 24 bytes.
    if (face >= count || 12 + uint64(face) * 4 + 4 > size) return "the font collection is truncated";
    dir = ReadU32(b, 12 + uint64(face) * 4);
  }
  // For a collection the signature is still "ttcf", so its faces are read with the plain sfnt
  // sizes.
  const bool woff = signature == 0x774F4646 /* wOFF */;
  if (signature == 0x774F4632 /* wOF2 */) return {};  // compressed whole; FreeType checks it
  const uint64 headerSize = woff ? 44 : 12, recordSize = woff ? 20 : 16;
  if (dir + headerSize > size) return "the font file is truncated (no table directory)";
  const uint16 tables = ReadU16(b, dir + (woff ? 12 : 4));
  // Checked before the loop, which reads the records unguarded. A plain sfnt with 10 tables needs
  // 12 + 10 * 16 = 172 bytes from the start of its directory.
  if (dir + headerSize + uint64(tables) * recordSize > size)
    return "the font file is truncated (its table directory runs past the end)";
  for (uint16 i = 0; i < tables; ++i) {
    const uint64 rec = dir + headerSize + uint64(i) * recordSize;
    const uint32 tag = ReadU32(b, rec);
    const uint64 offset = ReadU32(b, rec + (woff ? 4 : 8));
    // A WOFF record gives the compressed length here, which is the space the table takes up in the
    // file.
    const uint64 length = ReadU32(b, rec + (woff ? 8 : 12));
    // A table at offset 1000 with length 500 in a file of 1200 bytes is reported as ending at byte
    // 1500 of 1200. One that ends exactly at the file's size passes.
    if (offset + length > size)
      return "the font file is truncated (table '" + TagText(tag) + "' ends at byte " +
             std::to_string(offset + length) + " of " + std::to_string(size) + ")";
  }
  return {};
}

// With no buffer and a length of 0, FreeType only reports the table's size. A table that is listed
// but empty counts as absent.
bool HasSfntTable(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  return FT_IS_SFNT(face) && FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

std::string Utf16BEToUtf8(const FT_Byte* p, FT_UInt bytes) {
  std::string out;
  // Stops before an odd last byte, which is dropped.
  for (FT_UInt i = 0; i + 1 < bytes; i += 2) {
    char32_t c = char32_t(p[i] << 8 | p[i + 1]);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes) {
      char32_t low = char32_t(p[i + 2] << 8 | p[i + 3]);
      if (low >= 0xDC00 && low < 0xE000) {
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    // A surrogate still here had no partner; encoding it would make invalid UTF-8, so the
    // replacement character takes its place.
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+20AC comes out as the three bytes E2 82 AC.
      out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The full name of the 'name' table: the Windows English entry first, then the Macintosh Roman one
// (ASCII only), else empty.
std::string SfntFullName(FT_Face face) {
  // Only remembered while the loop runs on, because the preferred Windows entry may come later in
  // the table.
  std::string mac;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName n;
    if (FT_Get_Sfnt_Name(face, i, &n) || n.name_id != TT_NAME_ID_FULL_NAME) continue;
    if (n.platform_id == TT_PLATFORM_MICROSOFT && n.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES &&
        (n.encoding_id == TT_MS_ID_UNICODE_CS || n.encoding_id == TT_MS_ID_UCS_4))
      return Utf16BEToUtf8(n.string, n.string_len);
    if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN && mac.empty()) {
      std::string_view s(reinterpret_cast<const char*>(n.string), n.string_len);
      // Macintosh Roman and UTF-8 agree on these characters, so the bytes can be taken over
      // unconverted. A name with any other byte is passed over.
      if (std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; }))
        mac.assign(s);
    }
  }
  return mac;
}

bool EndsWithIgnoringCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), s.end() - suffix.size(),
                    [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

// The engine type of a face FreeType opened, from its format and tables.
fontnum::EngineType TypeOf(FT_Face face, std::string_view format, bool cidKeyed, bool glyf,
                           const std::string& fileName) {
  using fontnum::EngineType;
  // Asked first, because a face with only bitmaps can still come in a format that is otherwise
  // used for outlines.
  const bool bitmapOnly = !FT_IS_SCALABLE(face);
  if (bitmapOnly) return EngineType::kBitmap;
  if (format == "Type 1") return EngineType::kType1;
  if (format == "CID Type 1") return EngineType::kCID;
  if (format == "Type 42") return EngineType::kTrueType;
  if (format == "CFF") {
    // The same CFF outlines count as OpenType only inside an sfnt wrapper.
    if (FT_IS_SFNT(face)) return cidKeyed ? EngineType::kOpenTypeCID : EngineType::kOpenTypeCFF;
    return cidKeyed ? EngineType::kCID : EngineType::kType1;  // a bare CFF is a compact Type 1
  }
  // A TrueType face without a glyf table drops through to kOther.
  if (format == "TrueType" && glyf) {
    // The outlines are the same; the maker marks an OpenType font by its file name.
    const bool markedOpenType =
        EndsWithIgnoringCase(fileName, ".otf") || EndsWithIgnoringCase(fileName, ".otc");
    return markedOpenType ? EngineType::kOpenTypeTrueType : EngineType::kTrueType;
  }
  return EngineType::kOther;
}

fontnum::EngineTechnology TechnologyOf(fontnum::EngineType type) {
  using fontnum::EngineTechnology;
  using fontnum::EngineType;
  switch (type) {
    case EngineType::kType1:
    case EngineType::kCID:
    case EngineType::kOpenTypeCFF:
    case EngineType::kOpenTypeCID:
      return EngineTechnology::kPostScriptOutlines;
    case EngineType::kTrueType:
    case EngineType::kOpenTypeTrueType:
      return EngineTechnology::kTrueTypeOutlines;
    case EngineType::kBitmap:
      return EngineTechnology::kBitmaps;
    case EngineType::kType3:
      return EngineTechnology::kProcedures;
    default:
      return EngineTechnology::kOtherOutlines;
  }
}

// The first three flags are exclusive levels, tested from the most permissive down: with both the
// editable and the restricted bit set, the list says editable. With none of them set it says
// installable. The last two flags are restrictions added to whichever level was chosen.
std::vector<int32> PermissionListOf(uint16 fsType) {
  using fontnum::PermissionEntry;
  std::vector<int32> list;
  if (fsType & fontnum::kFsTypeEditable) {
    list.push_back(int32(PermissionEntry::kEditable));
  } else if (fsType & fontnum::kFsTypePreviewPrint) {
    list.push_back(int32(PermissionEntry::kPreviewAndPrint));
  } else if (fsType & fontnum::kFsTypeRestricted) {
    list.push_back(int32(PermissionEntry::kRestricted));
  } else {
    list.push_back(int32(PermissionEntry::kInstallable));
  }
  if (fsType & fontnum::kFsTypeNoSubsetting) list.push_back(int32(PermissionEntry::kNoSubsetting));
  if (fsType & fontnum::kFsTypeBitmapOnly) list.push_back(int32(PermissionEntry::kBitmapOnly));
  return list;
}

// Converts 16.16 fixed point: 26214400 / 65536 is 400.0.
double Fixed(FT_Fixed v) { return double(v) / 65536.0; }

std::vector<DesignAxis> AxesOf(FT_Library library, FT_Face face) {
  std::vector<DesignAxis> axes;
  if (!FT_HAS_MULTIPLE_MASTERS(face)) return axes;
  FT_MM_Var* mm = nullptr;
  // FreeType returns 0 for success, so a failure gives a font without axes, not an error.
  if (FT_Get_MM_Var(face, &mm) || !mm) return axes;
  for (FT_UInt i = 0; i < mm->num_axis; ++i) {
    const FT_Var_Axis& a = mm->axis[i];
    DesignAxis axis;
    if (a.tag) axis.tag = TagText(uint32(a.tag));
    // The name belongs to mm and is copied before mm is released below.
    axis.name = a.name ? a.name : "";
    axis.minimum = Fixed(a.minimum), axis.defaultValue = Fixed(a.def), axis.maximum = Fixed(a.maximum);
    axes.push_back(std::move(axis));
  }
  // FreeType allocated the description, so it has to go back to the same library.
  FT_Done_MM_Var(library, mm);
  return axes;
}

// A Type 1 font's metrics file beside it (same name, .afm or .pfm in either case); empty if none.
std::filesystem::path MetricsCompanion(const std::filesystem::path& font, std::string_view ext) {
  // For "a.pfb" and ".afm" this tries "a.afm", then "a.AFM". The first regular file wins.
  for (std::string e : {std::string(ext), [&] {
                          std::string up(ext);
                          for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
                          return up;
                        }()}) {
    std::filesystem::path candidate = font;
    candidate.replace_extension(e);
    // A font whose own extension is the one tried must not become its own companion.
    if (candidate != font && FileReader::IsRegularFile(candidate)) return candidate;
  }
  return {};
}

// Compares size and modification time only; the contents are not looked at.
bool SameFile(const FileReader::Facts& a, const FileReader::Facts& b) {
  return a.size == b.size && a.modifiedSeconds == b.modifiedSeconds &&
         a.modifiedNanoseconds == b.modifiedNanoseconds;
}

}  // namespace

// Owns an open FreeType face together with the bytes it reads from. The destructor's body closes
// the face before the members are destroyed, so the bytes outlive it.
struct FontFace::Handle {
  std::vector<uint8> bytes;  // FreeType reads the face from these for its whole life
  FT_Face face = nullptr;
  // The opposite of the outlines fact. It decides whether advances come from a rendered strike or
  // from font units, and bars Outline.
  bool bitmapOnly = false;
  ~Handle() {
    if (!face) return;
    // This takes the FreeType lock, so a handle with a live face must not be destroyed by a thread
    // that already holds it; that would deadlock.
    std::lock_guard<std::mutex> guard(FreeType().lock);
    FT_Done_Face(face);
  }
};

// Defined here because destroying fHandle needs the complete Handle type.
FontFace::~FontFace() = default;

// The answer is never null: a file that cannot be read still gives a face, which carries its path,
// index and failure message.
std::shared_ptr<const FontFace> FontFace::Read(const std::filesystem::path& path, int32 faceIndex) {
  std::vector<uint8> bytes;
  FileReader::Facts before;
  // Stat answers a failure, so the negation means that it worked.
  const bool statedBefore = !FileReader::Stat(path, before);
  if (FileReader::Failure f = FileReader::ReadWhole(path, bytes, FileReader::kMaxFontBytes)) {
    std::shared_ptr<FontFace> face(new FontFace);
    face->fFacts.file = path;
    face->fFacts.faceIndex = faceIndex;
    face->fFailure = f.message;
    return face;
  }
  FileReader::Facts after;
  // The file is described before and after reading, and the byte count must agree as well. If it
  // was replaced or still growing meanwhile, fFileFacts stays unset and IsFileAsRead answers false
  // for this face. It has to be worked out before the bytes are moved away below.
  const bool unchanged =
      statedBefore && !FileReader::Stat(path, after) && SameFile(before, after) && after.size == bytes.size();
  std::shared_ptr<FontFace> face = Open(std::move(bytes), faceIndex, path.string(), false);
  face->fFacts.file = path;
  if (!face->IsReadable()) return face;
  if (unchanged) face->fFileFacts = after;

  // A Type 1 font's metrics: an .afm gives kerning; a .pfb with a .pfm is a font in two files.
  if (face->fFacts.type == fontnum::EngineType::kType1 && !face->fFacts.embedded) {
    // Both kinds are tried, so a font can end up with two companions.
    for (std::string_view ext : {".afm", ".pfm"}) {
      std::filesystem::path companion = MetricsCompanion(path, ext);
      if (companion.empty()) continue;
      std::vector<uint8> metrics;
      if (FileReader::ReadWhole(companion, metrics, FileReader::kMaxSmallFileBytes)) continue;
      // Taken only now, because Open locks the same mutex itself and has already let go of it.
      std::lock_guard<std::mutex> guard(FreeType().lock);
      FT_Open_Args args{};
      args.flags = FT_OPEN_MEMORY;
      args.memory_base = metrics.data();
      args.memory_size = FT_Long(metrics.size());
      // FreeType reads the metrics during the call; a file it cannot parse is no companion.
      if (FT_Attach_Stream(face->fHandle->face, &args) != 0) continue;
      face->fFacts.companions.push_back(companion);
      // Asked again after attaching, since the metrics can add kerning pairs that the font file
      // itself lacks.
      if (FT_HAS_KERNING(face->fHandle->face)) face->fFacts.kerning = true;
      if (ext == ".pfm" && EndsWithIgnoringCase(path.string(), ".pfb")) face->fFacts.selfContained = false;
    }
  }
  return face;
}

// The span points into the handle, so it is valid only as long as this face lives. An unreadable
// face gives an empty one.
std::span<const uint8> FontFace::Bytes() const {
  return fHandle ? std::span<const uint8>(fHandle->bytes) : std::span<const uint8>();
}

// Lets a caller tell whether a file on disk still is the one these bytes came from. Faces made by
// ReadBytes have no file facts and answer false.
bool FontFace::IsFileAsRead(const std::filesystem::path& path, const FileReader::Facts& facts) const {
  return fHandle && fFileFacts && fFacts.file == path && SameFile(*fFileFacts, facts);
}

// No file stands behind these bytes. The label introduces failure messages and also serves as the
// file name when the type is decided, so one ending in ".otf" marks TrueType outlines as OpenType.
std::shared_ptr<const FontFace> FontFace::ReadBytes(std::vector<uint8> bytes, int32 faceIndex,
                                                    std::string label, bool embedded) {
  return Open(std::move(bytes), faceIndex, label, embedded);
}

// The steps run from cheap checks to FreeType and then to the facts. The handle is given to the
// result only in the last step, so a face that failed on the way has a message and no handle,
// which the glyph methods test for.
std::shared_ptr<FontFace> FontFace::Open(std::vector<uint8> bytes, int32 faceIndex, const std::string& label,
                                         bool embedded) {
  std::shared_ptr<FontFace> out(new FontFace);
  FontFacts& f = out->fFacts;
  f.faceIndex = faceIndex;
  f.embedded = embedded;
  const std::string where = FileReader::EscapeForDisplay(label) + ": ";
  // FreeType takes a negative index as a question about how many faces there are, not as a request
  // for one.
  if (faceIndex < 0) {
    out->fFailure = where + "no face " + std::to_string(faceIndex);
    return out;
  }
  auto handle = std::make_unique<Handle>();
  // Moved to their final place before FreeType sees them, because the face keeps pointing at this
  // buffer.
  handle->bytes = std::move(bytes);
  FreeTypeLibrary& ft = FreeType();
  // Declared after the handle, so on a return the lock is released before the handle is destroyed.
  std::lock_guard<std::mutex> guard(ft.lock);
  if (ft.initError) {
    const char* text = FreeTypeText(ft.initError);
    out->fFailure =
        where + "FreeType did not start (" + (text ? text : "error " + std::to_string(ft.initError)) + ")";
    return out;
  }
  if (handle->bytes.empty()) {
    out->fFailure = where + "the font file is empty";
    return out;
  }
  FT_Face face = nullptr;
  FT_Error error = FT_New_Memory_Face(ft.library, handle->bytes.data(), FT_Long(handle->bytes.size()),
                                      FT_Long(faceIndex), &face);
  // For an index above 0 this error is taken to mean that the file has no such face. An index of
  // 0x20001 gives "no face 1 instance 2".
  if (error == FT_Err_Invalid_Argument && faceIndex > 0) {
    out->fFailure = where + "the font file has no face " + std::to_string(faceIndex & 0xFFFF) +
                    (faceIndex > 0xFFFF ? " instance " + std::to_string(faceIndex >> 16) : std::string());
    return out;
  }
  if (error || !face) {
    out->fFailure = where + FreeTypeReason(error, handle->bytes);
    return out;
  }
  handle->face = face;
  if (FT_IS_SFNT(face)) {
    if (std::string fault = CheckSfntDirectory(handle->bytes, faceIndex); !fault.empty()) {
      out->fFailure = where + fault;
      FT_Done_Face(face);
      // Cleared so that the handle's destructor does not close the same face a second time.
      handle->face = nullptr;
      return out;
    }
  }
  // Later steps count on at least one glyph: the last valid index is the count less one, which
  // would wrap around for 0.
  if (face->num_glyphs <= 0) {
    out->fFailure = where + "the font has no glyphs";
    FT_Done_Face(face);
    handle->face = nullptr;
    return out;
  }

  // FreeType leaves these names null when the font has none, and a string must not be built from
  // null.
  f.family = face->family_name ? face->family_name : "";
  f.style = face->style_name ? face->style_name : "";
  if (const char* ps = FT_Get_Postscript_Name(face)) f.postScriptName = ps;
  f.format = FT_Get_Font_Format(face) ? FT_Get_Font_Format(face) : "";
  FT_Bool cid = 0;
  // The call fails for faces that are not CID fonts, and that too means not CID-keyed.
  f.cidKeyed = FT_Get_CID_Is_Internally_CID_Keyed(face, &cid) == 0 && cid;
  f.cff = f.format == "CFF";
  f.outlines = FT_IS_SCALABLE(face);
  handle->bitmapOnly = !f.outlines;
  f.type = TypeOf(face, f.format, f.cidKeyed, HasSfntTable(face, TTAG_glyf), label);
  f.technology = TechnologyOf(f.type);
  f.hostTechnology = fontnum::HostTechnologyOf(f.type);

  if (FT_IS_SFNT(face)) {
    f.fullName = SfntFullName(face);
  } else {
    PS_FontInfoRec info;
    if (FT_Get_PS_Font_Info(face, &info) == 0 && info.full_name) f.fullName = info.full_name;
  }
  // Family "Serif" with style "Bold" gives "Serif Bold" when the font states no full name.
  if (f.fullName.empty()) f.fullName = f.style.empty() ? f.family : f.family + " " + f.style;

  // Permissions: the OS/2 table of an sfnt, the FSType key of a Type 1 font.
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  f.fsType = FT_Get_FSType_Flags(face);
  // FreeType marks an absent OS/2 table with version 0xFFFF. A value of 0 counts as stated only
  // when the table is there; otherwise the font says nothing, and the permission word and list
  // keep their defaults.
  f.hasFsType = (os2 && os2->version != 0xFFFF) || f.fsType != 0;
  if (f.hasFsType) {
    f.permissionWord = fontnum::PermissionWordOfFsType(f.fsType);
    f.permissionList = PermissionListOf(f.fsType);
  }

  // The mere presence of a GPOS table counts as kerning; its contents are not examined.
  f.kerning = FT_HAS_KERNING(face) || HasSfntTable(face, TTAG_GPOS);
  f.axes = AxesOf(ft.library, face);
  // Axes outside an sfnt mean a Type 1 multiple master; in an sfnt they mean a variable font.
  f.multipleMaster = !f.axes.empty() && !FT_IS_SFNT(face);

  f.glyphCount = int32(face->num_glyphs);
  f.notdefGlyph = 0;
  // The range takes in glyph 0, which IsValidGlyph rejects separately.
  f.validGlyphRanges.push_back({0, uint32(f.glyphCount - 1)});

  if (f.outlines) {
    f.unitsPerEm = face->units_per_EM;
    f.ascender = face->ascender, f.descender = face->descender, f.lineHeight = face->height;
  } else if (face->num_fixed_sizes > 0 && FT_Select_Size(face, 0) == 0) {
    // A bitmap font counts in the pixels of its first strike.
    f.unitsPerEm = int32(face->size->metrics.y_ppem);
    // These metrics are in 26.6 fixed point, so 704 >> 6 is 11 pixels. The strike selected above
    // stays selected, and EngineAdvance loads bitmap glyphs at that size.
    f.ascender = int32(face->size->metrics.ascender >> 6);
    f.descender = int32(face->size->metrics.descender >> 6);
    f.lineHeight = int32(face->size->metrics.height >> 6);
  }
  // Glyphs are looked up by Unicode; a font without a Unicode cmap keeps FreeType's first one.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
    FT_Set_Charmap(face, face->charmaps[0]);

  // Reached only when nothing failed; from here on the face can answer for its glyphs.
  out->fHandle = std::move(handle);
  return out;
}

// Answers 0, the notdef glyph, both for a character the font lacks and for a face that did not
// open.
uint32 FontFace::GlyphOf(char32_t codePoint) const {
  if (!fHandle) return 0;
  std::lock_guard<std::mutex> guard(FreeType().lock);
  return FT_Get_Char_Index(fHandle->face, FT_ULong(codePoint));
}

std::vector<CodePointRange> FontFace::Coverage() const {
  std::vector<CodePointRange> ranges;
  if (!fHandle) return ranges;
  std::lock_guard<std::mutex> guard(FreeType().lock);
  FT_UInt glyph = 0;
  // FreeType signals the end with glyph 0, not with a character code, as code 0 may itself be
  // mapped.
  for (FT_ULong c = FT_Get_First_Char(fHandle->face, &glyph); glyph != 0;
       c = FT_Get_Next_Char(fHandle->face, c, &glyph)) {
    const char32_t cp = char32_t(c);
    // Characters arrive in ascending order, so comparing with the last range is enough: 65, 66 and
    // 70 give 65 to 66 and 70 to 70.
    if (!ranges.empty() && ranges.back().last + 1 == cp) {
      ranges.back().last = cp;
    } else {
      ranges.push_back({cp, cp});
    }
  }
  return ranges;
}

// Notdef is a real glyph but stands for a missing character, so it does not count as valid.
bool FontFace::IsValidGlyph(uint32 glyph) const {
  if (!fHandle || glyph == fFacts.notdefGlyph) return false;
  for (const GlyphRange& r : fFacts.validGlyphRanges)
    if (glyph >= r.first && glyph <= r.last) return true;
  return false;
}

namespace {
// No advance is this: the engine's are whole pixels or font units, -1 for a failure.
constexpr int32 kUnknownAdvance = std::numeric_limits<int32>::min();
}  // namespace

int32 FontFace::Advance(uint32 glyph) const {
  // The range test comes before the table is touched, because the glyph is used directly as an
  // index.
  if (!fHandle || glyph >= uint32(fFacts.glyphCount)) return -1;
  // The table is made at the first request, so faces that are never measured do not pay for it.
  // call_once also makes the filled array visible to the other threads, which is why relaxed
  // access to the slots is enough.
  std::call_once(fAdvancesMade, [this] {
    const size_t n = size_t(fFacts.glyphCount);
    fAdvances.reset(new std::atomic<int32>[n]);
    for (size_t i = 0; i < n; ++i) fAdvances[i].store(kUnknownAdvance, std::memory_order_relaxed);
  });
  std::atomic<int32>& slot = fAdvances[glyph];
  if (const int32 known = slot.load(std::memory_order_relaxed); known != kUnknownAdvance) return known;
  // Two threads may both get here for one glyph; they work out and store the same value. A failure
  // is stored as -1 and not tried again.
  const int32 advance = EngineAdvance(glyph);
  slot.store(advance, std::memory_order_relaxed);
  return advance;
}

// Answers whole pixels for a bitmap font and font units for an outline font. It takes the FreeType
// lock, so it must not be called with that lock held.
int32 FontFace::EngineAdvance(uint32 glyph) const {
  std::lock_guard<std::mutex> guard(FreeType().lock);
  if (fHandle->bitmapOnly) {
    if (FT_Load_Glyph(fHandle->face, glyph, FT_LOAD_DEFAULT)) return -1;
    // The advance is in 26.6 fixed point: 640 >> 6 is 10 pixels.
    return int32(fHandle->face->glyph->advance.x >> 6);
  }
  FT_Fixed advance = 0;
  // With no scaling FreeType gives plain font units, not 16.16 values, so no shift follows.
  if (FT_Get_Advance(fHandle->face, glyph, FT_LOAD_NO_SCALE, &advance)) return -1;
  return int32(advance);
}

namespace {
// Carries the output list through FreeType's untyped user pointer and turns each callback into one
// segment.
struct OutlineSink {
  std::vector<OutlineSegment>* out;
  static void Add(void* user, OutlineSegment::Kind kind, std::initializer_list<const FT_Vector*> points) {
    OutlineSegment s;
    s.kind = kind;
    int i = 0;
    // Control points come first and the end point last, so a cubic fills three places and a move
    // or line only the first.
    for (const FT_Vector* p : points) s.x[i] = double(p->x), s.y[i] = double(p->y), ++i;
    static_cast<OutlineSink*>(user)->out->push_back(s);
  }
  // The 0 after the comma tells FreeType to go on; any other value would end the walk over the
  // outline.
  static int Move(const FT_Vector* to, void* user) { return Add(user, OutlineSegment::Kind::kMove, {to}), 0; }
  static int Line(const FT_Vector* to, void* user) { return Add(user, OutlineSegment::Kind::kLine, {to}), 0; }
  static int Conic(const FT_Vector* c, const FT_Vector* to, void* user) {
    return Add(user, OutlineSegment::Kind::kQuadratic, {c, to}), 0;
  }
  static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    return Add(user, OutlineSegment::Kind::kCubic, {c1, c2, to}), 0;
  }
};
}  // namespace

// On failure the list is left empty, and the caller's earlier contents are gone in either case. A
// glyph without contours, such as a space, can succeed with an empty list.
bool FontFace::Outline(uint32 glyph, std::vector<OutlineSegment>* out) const {
  if (!out) return false;
  out->clear();
  if (!fHandle || fHandle->bitmapOnly || glyph >= uint32(fFacts.glyphCount)) return false;
  // Held until the outline has been walked, because FreeType loads glyphs into one slot per face
  // and another load would overwrite it.
  std::lock_guard<std::mutex> guard(FreeType().lock);
  FT_Face face = fHandle->face;
  // Unscaled and unhinted, so the points are in the font's own units.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  // The zeroed shift and delta make FreeType pass the coordinates on unchanged.
  FT_Outline_Funcs funcs{};
  funcs.move_to = &OutlineSink::Move;
  funcs.line_to = &OutlineSink::Line;
  funcs.conic_to = &OutlineSink::Conic;
  funcs.cubic_to = &OutlineSink::Cubic;
  OutlineSink sink{out};
  if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink)) {
    // Segments gathered before the fault would look like a complete outline, so they are dropped.
    out->clear();
    return false;
  }
  return true;
}

}  // namespace hostfont
