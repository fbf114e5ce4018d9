// A face read from a real font file: its facts checked against FreeType called here directly, its
// permissions, glyphs and outlines, and the files that are not fonts or are cut short.
#include <ft2build.h>

#include "font/FontFace.h"
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_MULTIPLE_MASTERS_H

#include <sys/stat.h>

#include "host/FileReader.h"
#include "host/font/FontTestSupport.h"

namespace fonttest {
namespace {

using fontnum::EngineTechnology;
using fontnum::EngineType;
using fontnum::HostTechnology;
using hostfont::FontFace;

// FreeType opened here, apart from the host's own library, to check what the host reports.
class DirectFace {
 public:
  // Uses EXPECT because gtest's ASSERT macros return from the function, which a constructor cannot
  // do. A file that does not open leaves fFace null, so a test should check get() before it goes
  // through operator->.
  explicit DirectFace(const fs::path& path) {
    EXPECT_EQ(FT_Init_FreeType(&fLibrary), 0);
    EXPECT_EQ(FT_New_Face(fLibrary, path.c_str(), 0, &fFace), 0) << path;
  }
  ~DirectFace() {
    // The face goes before its library: FT_Done_FreeType also destroys the faces opened from it,
    // so in the other order FT_Done_Face would get a dangling pointer.
    if (fFace) FT_Done_Face(fFace);
    FT_Done_FreeType(fLibrary);
  }
  FT_Face operator->() const { return fFace; }
  FT_Face get() const { return fFace; }
  int32 AxisCount() const {
    FT_MM_Var* mm = nullptr;
    // FT_Get_MM_Var returns nonzero on failure, so both a font without axes and a failed read
    // count as 0 axes. The macro is tested first so that static fonts never reach the call.
    if (!FT_HAS_MULTIPLE_MASTERS(fFace) || FT_Get_MM_Var(fFace, &mm)) return 0;
    int32 n = int32(mm->num_axis);
    // FreeType allocates the descriptor, so it must be freed through the same library; the count
    // is copied out before that.
    FT_Done_MM_Var(fLibrary, mm);
    return n;
  }

 private:
  FT_Library fLibrary = nullptr;
  FT_Face fFace = nullptr;
};

// One font file with the facts expected of it. Values that FreeType can report directly, such as
// the glyph count and fsType, are not listed here; the test asks DirectFace for them.
struct FileCase {
  const char* label;
  fs::path file;
  const char* family;
  const char* style;
  const char* postScriptName;
  const char* fullName;
  const char* format;
  EngineType type;
  EngineTechnology technology;
  HostTechnology hostTechnology;
  // False for the two Type 1 rows, whose permission list is then empty while the permission word
  // is still 0x1F, the same word that an fsType of 0 gives.
  bool hasFsType;
  uint32 permissionWord;
  std::vector<int32> permissionList;
  // The outlines flag also picks which metric checks run below. Kerning differs between the two
  // Type 1 rows, which otherwise expect the same facts: it is true only where the .afm is found.
  bool cff, outlines, kerning;
  // How many further files the face was read with: 1 for the Type 1 font with its .afm, 0 for the
  // others.
  size_t companions;
};

// Each face is checked twice, against the literal values of the table and then against a second
// FreeType instance. A new row needs only the literals, but its flags must agree with each other,
// as outlines decides how the metrics are compared.
TEST(FontFaceTest, FactsOfRealFontFiles) {
  // Names, format, type and technology, permissions and tests of each kind of file, and the
  // counts FreeType itself gives.
  const FileCase cases[] = {
      {"TrueType",
       kDejaVuSans,
       "DejaVu Sans",
       "Book",
       "DejaVuSans",
       "DejaVu Sans",
       "TrueType",
       EngineType::kTrueType,
       EngineTechnology::kTrueTypeOutlines,
       HostTechnology::kTrueType,
       true,
       0x1F,
       {0},
       false,
       true,
       true,
       0},
      {"OpenType CFF",
       kNimbusSansOTF,
       "Nimbus Sans",
       "Regular",
       "NimbusSans-Regular",
       "NimbusSans-Regular",
       "CFF",
       EngineType::kOpenTypeCFF,
       EngineTechnology::kPostScriptOutlines,
       HostTechnology::kOpenTypeCFF,
       true,
       0x07,
       {2},
       true,
       true,
       true,
       0},
      {"Type 1 (.pfb)",
       kNimbusSansPFB,
       "Nimbus Sans",
       "Regular",
       "NimbusSans-Regular",
       "Nimbus Sans",
       "Type 1",
       EngineType::kType1,
       EngineTechnology::kPostScriptOutlines,
       HostTechnology::kType1,
       false,
       0x1F,
       {},
       false,
       true,
       false,
       0},
      {"Type 1 with .afm",
       kNimbusSansT1,
       "Nimbus Sans",
       "Regular",
       "NimbusSans-Regular",
       "Nimbus Sans",
       "Type 1",
       EngineType::kType1,
       EngineTechnology::kPostScriptOutlines,
       HostTechnology::kType1,
       false,
       0x1F,
       {},
       false,
       true,
       true,
       1},
      {"bitmap",
       kTerminusOTB,
       "Terminus",
       "Medium",
       "TerminusMedium",
       "Terminus Medium",
       "TrueType",
       EngineType::kBitmap,
       EngineTechnology::kBitmaps,
       HostTechnology::kUnknown,
       true,
       0x1F,
       {0},
       false,
       false,
       false,
       0},
      {"variable",
       kInterVariable,
       "Inter",
       "Regular",
       "Inter",
       "Inter",
       "TrueType",
       EngineType::kTrueType,
       EngineTechnology::kTrueTypeOutlines,
       HostTechnology::kTrueType,
       true,
       0x1F,
       {0},
       false,
       true,
       true,
       0},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::shared_ptr<const FontFace> face = FontFace::Read(c.file, 0);
    // A failed ASSERT leaves the whole test, so the remaining rows are not run; the face's own
    // failure text is printed to show why.
    ASSERT_TRUE(face->IsReadable()) << face->Failure();
    EXPECT_TRUE(face->Failure().empty());
    const hostfont::FontFacts& f = face->Facts();
    EXPECT_EQ(f.family, c.family);
    EXPECT_EQ(f.style, c.style);
    EXPECT_EQ(f.postScriptName, c.postScriptName);
    EXPECT_EQ(f.fullName, c.fullName);
    EXPECT_EQ(f.format, c.format);
    EXPECT_EQ(f.type, c.type);
    EXPECT_EQ(f.technology, c.technology);
    EXPECT_EQ(f.hostTechnology, c.hostTechnology);
    EXPECT_EQ(f.hasFsType, c.hasFsType);
    EXPECT_EQ(f.permissionWord, c.permissionWord);
    EXPECT_EQ(f.permissionList, c.permissionList);
    EXPECT_EQ(f.cff, c.cff);
    EXPECT_EQ(f.outlines, c.outlines);
    EXPECT_EQ(f.kerning, c.kerning);
    EXPECT_EQ(f.companions.size(), c.companions);
    EXPECT_FALSE(f.embedded);
    EXPECT_FALSE(f.subscription);
    EXPECT_TRUE(f.selfContained);
    EXPECT_EQ(f.file, c.file);

    DirectFace direct(c.file);
    ASSERT_TRUE(direct.get());
    EXPECT_EQ(f.family, direct->family_name);
    EXPECT_EQ(f.style, direct->style_name);
    EXPECT_EQ(f.postScriptName, FT_Get_Postscript_Name(direct.get()));
    EXPECT_EQ(f.fsType, FT_Get_FSType_Flags(direct.get()));
    EXPECT_EQ(f.glyphCount, direct->num_glyphs);
    // Ranges include both ends, so a font of 10 glyphs has the single range {0, 9}. Glyph 0 lies
    // inside this range although IsValidGlyph refuses it.
    EXPECT_EQ(f.validGlyphRanges, (std::vector<hostfont::GlyphRange>{{0, uint32(direct->num_glyphs - 1)}}));
    EXPECT_EQ(f.notdefGlyph, 0u);
    EXPECT_EQ(int32(f.axes.size()), direct.AxisCount());
    if (c.outlines) {
      EXPECT_EQ(f.unitsPerEm, direct->units_per_EM);
      EXPECT_EQ(f.ascender, direct->ascender);
      EXPECT_EQ(f.descender, direct->descender);
      const FT_UInt a = FT_Get_Char_Index(direct.get(), 'A');
      FT_Fixed advance = 0;
      // FT_LOAD_NO_SCALE gives the advance in font units, so no size has to be set first and the
      // value compares directly with the host's. Without it FreeType returns a scaled 16.16
      // number.
      ASSERT_EQ(FT_Get_Advance(direct.get(), a, FT_LOAD_NO_SCALE, &advance), 0);
      EXPECT_EQ(face->Advance(face->GlyphOf('A')), int32(advance));
    } else {
      // With no outlines to give an em, the first bitmap size stands in for it. y_ppem is 26.6
      // fixed point, so the shift drops the fraction: 768 >> 6 is 12 pixels.
      EXPECT_EQ(f.unitsPerEm, direct->available_sizes[0].y_ppem >> 6);
      EXPECT_GT(face->Advance(face->GlyphOf('A')), 0);
    }
  }
}

TEST(FontFaceTest, DesignAxesOfAVariableFont) {
  // A variable font's axes, with their tags and ranges as the font gives them.
  std::shared_ptr<const FontFace> face = FontFace::Read(kInterVariable, 0);
  ASSERT_TRUE(face->IsReadable()) << face->Failure();
  const std::vector<hostfont::DesignAxis>& axes = face->Facts().axes;
  ASSERT_FALSE(axes.empty());
  // The axis is found by its tag, so the test does not depend on how many axes the font has or on
  // their order.
  auto weight = std::find_if(axes.begin(), axes.end(), [](const auto& a) { return a.tag == "wght"; });
  ASSERT_NE(weight, axes.end());
  EXPECT_EQ(weight->minimum, 100);
  EXPECT_EQ(weight->maximum, 900);
  EXPECT_EQ(weight->defaultValue, 400);
  // FreeType's FT_HAS_MULTIPLE_MASTERS is true for variable fonts too, so this flag cannot be a
  // plain copy of that macro.
  EXPECT_FALSE(face->Facts().multipleMaster);
  EXPECT_TRUE(FontFace::Read(kDejaVuSans, 0)->Facts().axes.empty());
}

struct CoverageCase {
  char32_t codePoint;
  bool dejaVu, nimbusCFF, nimbusType1;
};

TEST(FontFaceTest, GlyphCoverageOfCodePoints) {
  // Each face covers what its cmap maps (a Type 1 font's synthesised one included), no more; the
  // glyph is FreeType's.
  const CoverageCase cases[] = {
      {U'A', true, true, true},         {U'\u00E9', true, true, true},       {U'\u0416', true, true, true},
      {U'\u4E00', false, false, false}, {U'\U0001F600', true, false, false},
  };
  // The faces, the files and the three flags of CoverageCase share one order; the choice of the
  // expected flag by index below relies on it, so a new font must be added to all of them in the
  // same place.
  std::shared_ptr<const FontFace> faces[] = {
      FontFace::Read(kDejaVuSans, 0), FontFace::Read(kNimbusSansOTF, 0), FontFace::Read(kNimbusSansPFB, 0)};
  const fs::path files[] = {kDejaVuSans, kNimbusSansOTF, kNimbusSansPFB};
  for (size_t i = 0; i < 3; ++i) {
    DirectFace direct(files[i]);
    for (const CoverageCase& c : cases) {
      SCOPED_TRACE(files[i].filename().string() + " U+" + std::to_string(uint32(c.codePoint)));
      const bool expected = i == 0 ? c.dejaVu : i == 1 ? c.nimbusCFF : c.nimbusType1;
      EXPECT_EQ(faces[i]->Covers(c.codePoint), expected);
      EXPECT_EQ(faces[i]->GlyphOf(c.codePoint), FT_Get_Char_Index(direct.get(), c.codePoint));
      // A code point that is not covered maps to glyph 0, which is not a valid glyph, so the same
      // flag is expected here as for Covers.
      EXPECT_EQ(faces[i]->IsValidGlyph(faces[i]->GlyphOf(c.codePoint)), expected);
    }
    // The coverage ranges hold exactly the code points FreeType maps.
    size_t count = 0, mapped = 0;
    // Both ends belong to a range, hence the + 1: U+0041 to U+005A counts 26 code points.
    for (const hostfont::CodePointRange& r : faces[i]->Coverage()) count += r.last - r.first + 1;
    // FreeType marks the end of the character map by setting glyph to 0, so the loop tests glyph
    // and not the returned character code.
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(direct.get(), &glyph); glyph;
         c = FT_Get_Next_Char(direct.get(), c, &glyph))
      ++mapped;
    EXPECT_EQ(count, mapped);
  }
  EXPECT_FALSE(faces[0]->IsValidGlyph(0));
  // glyphCount is one past the last glyph, the smallest index out of range; Advance answers -1 for
  // it rather than 0, which could be a real width.
  EXPECT_FALSE(faces[0]->IsValidGlyph(uint32(faces[0]->Facts().glyphCount)));
  EXPECT_EQ(faces[0]->Advance(uint32(faces[0]->Facts().glyphCount)), -1);
}

TEST(FontFaceTest, OutlinesInFontUnits) {
  // TrueType outlines are quadratic, CFF ones cubic; "O" has two contours; a bitmap font has none.
  auto kinds = [](const FontFace& face, char32_t c, int* moves, int* quadratic, int* cubic) {
    std::vector<hostfont::OutlineSegment> outline;
    // The result is checked inside the helper, so a glyph that gives no outline fails here and not
    // only through the counts that follow.
    EXPECT_TRUE(face.Outline(face.GlyphOf(c), &outline));
    *moves = *quadratic = *cubic = 0;
    for (const auto& s : outline) {
      *moves += s.kind == hostfont::OutlineSegment::Kind::kMove;
      *quadratic += s.kind == hostfont::OutlineSegment::Kind::kQuadratic;
      *cubic += s.kind == hostfont::OutlineSegment::Kind::kCubic;
    }
  };
  int moves, quadratic, cubic;
  // The shared_ptr returned by Read lives until the end of this full statement, so the reference
  // passed to the helper stays valid during the call.
  kinds(*FontFace::Read(kDejaVuSans, 0), U'O', &moves, &quadratic, &cubic);
  EXPECT_EQ(moves, 2);
  EXPECT_GT(quadratic, 0);
  EXPECT_EQ(cubic, 0);
  kinds(*FontFace::Read(kNimbusSansOTF, 0), U'O', &moves, &quadratic, &cubic);
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(quadratic, 0);
  EXPECT_GT(cubic, 0);
  // Starts with one default segment so that the later empty() check proves that a failed Outline
  // clears the vector; an empty start would prove nothing.
  std::vector<hostfont::OutlineSegment> none{{}};
  std::shared_ptr<const FontFace> bitmap = FontFace::Read(kTerminusOTB, 0);
  EXPECT_FALSE(bitmap->Outline(bitmap->GlyphOf(U'O'), &none));
  EXPECT_TRUE(none.empty());
}

// The offset of an sfnt table in a single-font file, read from its directory.
size_t TableOffset(const std::vector<char>& b, const char* tag) {
  // sfnt numbers are big-endian: bytes 01 F4 read as 500. The uint8 casts matter where char is
  // signed, since a byte of 0x80 or more would otherwise be sign-extended and spoil the result.
  auto u16 = [&](size_t at) { return size_t(uint8(b[at]) << 8 | uint8(b[at + 1])); };
  auto u32 = [&](size_t at) { return size_t(u16(at)) << 16 | u16(at + 2); };
  // The table count is at byte 4, and 16-byte records follow the 12-byte header, each with its tag
  // first and its offset 8 bytes in. Record 2 thus starts at byte 44 and holds its offset at byte
  // 52.
  for (size_t i = 0, n = u16(4); i < n; ++i)
    if (std::equal(tag, tag + 4, b.begin() + long(12 + 16 * i))) return u32(12 + 16 * i + 8);
  // Zero can mean "not found" because the file header occupies that place, so no table starts
  // there.
  return 0;
}

// Each set bit of fsType adds its own entry to the list: 0x0302 is 0x0002, 0x0100 and 0x0200,
// giving {3, 4, 5}, and 0x0208 gives {1, 5}. With no bit set the list is {0}.
struct FsTypeCase {
  uint16 fsType;
  uint32 word;
  std::vector<int32> list;
  bool unrestricted;
};

TEST(FontFaceTest, PermissionsFollowTheFilesFsType) {
  // Copies of DejaVu Sans with other OS/2 fsType values: the permission word and list follow
  // them, and FreeType reads the same fsType.
  const FsTypeCase cases[] = {
      {0x0000, 0x1F, {0}, true},     {0x0002, 0x06, {3}, false},       {0x0004, 0x07, {2}, true},
      {0x0008, 0x0F, {1}, true},     {0x0302, 0x00, {3, 4, 5}, false}, {0x0208, 0x0B, {1, 5}, false},
      {0x0104, 0x05, {2, 4}, false},
  };
  ScratchFolder folder("quill-font-permissions");
  std::ifstream in(kDejaVuSans, std::ios::binary);
  const std::vector<char> original((std::istreambuf_iterator<char>(in)), {});
  const size_t os2 = TableOffset(original, "OS/2");
  // Must stop the test when the table is not found: with an offset of 0 the patch below would
  // overwrite bytes 8 and 9 of the file header instead.
  ASSERT_GT(os2, 0u);
  for (const FsTypeCase& c : cases) {
    SCOPED_TRACE(c.fsType);
    std::vector<char> bytes = original;
    // fsType is the big-endian 16-bit field at byte 8 of the OS/2 table, so 0x0302 is written as
    // 03 then 02. The table's checksum is left as it was, and the copy must still read.
    bytes[os2 + 8] = char(c.fsType >> 8);
    bytes[os2 + 9] = char(c.fsType & 0xFF);
    // The name carries the value in decimal, so 0x0302 becomes fstype-770.ttf and each case reads
    // a file of its own.
    const fs::path copy = folder.Write("fstype-" + std::to_string(c.fsType) + ".ttf", bytes);
    std::shared_ptr<const FontFace> face = FontFace::Read(copy, 0);
    ASSERT_TRUE(face->IsReadable()) << face->Failure();
    EXPECT_EQ(face->Facts().fsType, c.fsType);
    EXPECT_EQ(face->Facts().fsType, FT_Get_FSType_Flags(DirectFace(copy).get()));
    EXPECT_EQ(face->Facts().permissionWord, c.word);
    EXPECT_EQ(face->Facts().permissionList, c.list);
    EXPECT_EQ(fontnum::IsUnrestricted(face->Facts().permissionWord), c.unrestricted);
  }
}

struct BrokenCase {
  const char* label;
  // A function rather than a path, because the table is built before the scratch folder exists;
  // the loop calls it to create the file and get its path.
  std::function<fs::path(const ScratchFolder&)> make;
  const char* reason;  // the failure after "<path>: "
};

TEST(FontFaceTest, FilesThatAreNotWholeFontsAreRefusedWithTheReason) {
  // A file cut short (before or after the glyph tables FreeType needs), a text file named .ttf, an
  // empty file, a folder, a FIFO, a missing file and one past the size cap each fail with their
  // reason, never a crash.
  const auto size = fs::file_size(kDejaVuSans);
  // The expected numbers depend on the installed DejaVu Sans: 60000 bytes off its 759720 leave
  // 699720, short of the end of 'post' at 758336. FreeType still opens that copy, so the reason
  // comes from the check of table ends, while the cut at 300000 is refused by FreeType itself.
  const BrokenCase cases[] = {
      {"cut in its tables", [](const ScratchFolder& f) { return f.CopyOf(kDejaVuSans, "cut.ttf", 300000); },
       "the font file is damaged or truncated (FreeType: unknown file format)"},
      {"cut after its glyphs",
       [&](const ScratchFolder& f) { return f.CopyOf(kDejaVuSans, "tail.ttf", size - 60000); },
       "the font file is truncated (table 'post' ends at byte 758336 of 699720)"},
      {"cut Type 1", [](const ScratchFolder& f) { return f.CopyOf(kNimbusSansPFB, "cut.pfb", 30000); },
       "the font file is damaged or truncated (FreeType: unknown file format)"},
      {"text named .ttf",
       [](const ScratchFolder& f) {
         std::string text = "this is not a font\n";
         return f.Write("text.ttf", std::vector<char>(text.begin(), text.end()));
       },
       "not a font file (FreeType knows no font format in it)"},
      {"empty", [](const ScratchFolder& f) { return f.Write("empty.otf", {}); }, "the font file is empty"},
      {"folder",
       [](const ScratchFolder& f) {
         fs::create_directory(f.Path() / "folder.ttf");
         return f.Path() / "folder.ttf";
       },
       "is a directory"},
      {"fifo",
       [](const ScratchFolder& f) {
         ::mkfifo((f.Path() / "fifo.ttf").c_str(), 0600);
         // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the
         // test; the reader has to look at the kind of file first.
         return f.Path() / "fifo.ttf";
       },
       "is a FIFO"},
      {"missing", [](const ScratchFolder& f) { return f.Path() / "gone.ttf"; }, "no such file"},
      {"past the cap",
       [](const ScratchFolder& f) {
         // Sparse: the reader refuses it by its size without reading.
         const fs::path p = f.CopyOf(kDejaVuSans, "huge.ttf");
         // One byte over the cap is the smallest size that must be refused.
         fs::resize_file(p, FileReader::kMaxFontBytes + 1);
         return p;
       },
       "larger than the 256 MiB limit"},
  };
  ScratchFolder folder("quill-font-broken");
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path path = c.make(folder);
    // Read hands back a face object even when it fails, so the checks below can question it: glyph
    // 0, advance -1 and no coverage are the answers of an unreadable face, and Facts still names
    // the file.
    std::shared_ptr<const FontFace> face = FontFace::Read(path, 0);
    EXPECT_FALSE(face->IsReadable());
    EXPECT_EQ(face->Failure(), path.string() + ": " + c.reason);
    EXPECT_EQ(face->Facts().file, path);
    EXPECT_EQ(face->GlyphOf(U'A'), 0u);
    EXPECT_EQ(face->Advance(0), -1);
    EXPECT_TRUE(face->Coverage().empty());
  }
}

TEST(FontFaceTest, FacesFromMemoryAreMarkedEmbedded) {
  // A font program handed over as bytes (embedded in placed content) reads like a file and says so.
  std::ifstream in(kNimbusSansOTF, std::ios::binary);
  std::vector<uint8> bytes((std::istreambuf_iterator<char>(in)), {});
  std::shared_ptr<const FontFace> face = FontFace::ReadBytes(bytes, 0, "ABCDEF+NimbusSans", true);
  ASSERT_TRUE(face->IsReadable()) << face->Failure();
  EXPECT_TRUE(face->Facts().embedded);
  EXPECT_EQ(face->Facts().type, EngineType::kOpenTypeCFF);
  // The bytes are the same, only the face index differs: index 0 read well above, and 3 is past
  // the faces in the file. With no path to report, the failure begins with the name passed in.
  EXPECT_EQ(FontFace::ReadBytes(bytes, 3, "NimbusSans", true)->Failure(),
            "NimbusSans: the font file has no face 3");
}

}  // namespace
}  // namespace fonttest
