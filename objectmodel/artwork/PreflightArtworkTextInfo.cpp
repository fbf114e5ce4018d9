// The text of a drawn text mark: read once from the mark's text path, answered from the font
// engine's text and font dictionary.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/ITextRunAttributes.h"
#include "host/InterfacePtr.h"
#include "host/UID.h"
#include "host/WideString.h"
#include "host/ZTProcs.h"
#include "objectmodel/artwork/ArtworkFactories.h"
#include "objectmodel/artwork/IPreflightArtworkContext.h"
#include "objectmodel/artwork/IPreflightArtworkTextContext.h"
#include "objectmodel/artwork/IPreflightArtworkTextInfo.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

using qgmclient::Call;
using qgmclient::GraphicsRef;

// The full name buffer, in UTF-16 units.
constexpr int32 kFullNameUnits = 1024;
// One record is a 4-byte glyph number followed by two 4-byte floats, x and y, as GetGlyph reads
// it.
constexpr uint32 kGlyphRecordBytes = 12;
// The three low bits must all be set for a font to count as unrestricted: 5 & 7 is 5, not 7, so
// such a font is protected.
constexpr uint32 kAllPermissions = 7;

// A font reference counted through the font engine's own base interface.
class FontRef {
 public:
  FontRef() = default;
  // Not copyable, because two holders of one count would release it twice.
  FontRef(const FontRef&) = delete;
  FontRef& operator=(const FontRef&) = delete;
  ~FontRef() { reset(); }
  void reset(ZIBRef adopted = nullptr) {
    // Takes over the caller's count on the new font without adding one. The field is changed
    // before the old font is released, so it does not name a font already given up.
    ZIBRef old = std::exchange(fRef, adopted);
    if (!old) return;
    if (const void* t = ZIBClientGetInterface(ZTBaseProcs::kName, ZTBaseProcs::kVersion))
      static_cast<const ZTBaseProcs*>(t)->Release(old);
  }
  ZIBRef get() const { return fRef; }
  explicit operator bool() const { return fRef != nullptr; }

 private:
  ZIBRef fRef = nullptr;
};

// Copies the characters, so the result does not depend on the atom's life. A missing atom or
// string gives an empty text, which GetFontName takes as no name.
std::string AtomText(ZIBRef atom) {
  if (!atom) return {};
  const char* text = nullptr;
  Call(&QIMAtomProcs::GetString, atom, &text);
  return text ? std::string(text) : std::string();
}

// Nothing is read when the object is made. IsText is the gate: its first call finds the mark's
// text and font, and the other engine questions pass through it before they touch fText or fFont.
// Glyph count, glyph records, valid ranges and the composed run are each fetched on first need and
// kept behind a flag of their own, so a failed read is not repeated either. The composed-run
// questions take another way, through the text context, and do not need IsText.
class PreflightArtworkTextInfo : public CQRUnknown<IPreflightArtworkTextInfo> {
 public:
  using CQRUnknown::CQRUnknown;

  void GetCharMatrix(QRMatrix* out) override {
    if (!out) return;
    *out = QRMatrix();
    if (!IsText()) return;
    float m[6] = {1, 0, 0, 1, 0, 0};
    Call(&ZTTextProcs::GetCharMatrix, fText.get(), m);
    *out = QRMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
  }

  void GetTextMatrix(QRMatrix* out) override {
    if (!out) return;
    *out = QRMatrix();
    if (!IsText()) return;
    *out = QRMatrix(fMatrix[0], fMatrix[1], fMatrix[2], fMatrix[3], fMatrix[4], fMatrix[5]);
  }

  uint32 GetNumGlyphs() override {
    if (!IsText()) return 0;
    // The flag is needed because a count of 0 is a real answer and could not tell whether the
    // engine was asked.
    if (!fCountRead) {
      fCountRead = true;
      Call(&ZTTextProcs::GetNumGlyphs, fText.get(), &fGlyphCount);
    }
    return fGlyphCount;
  }

  uint32 GetGlyph(uint32 index, double position[2], bool* present) override {
    if (position) position[0] = position[1] = 0;
    if (present) *present = false;
    // The outputs are already neutral here, so each early return leaves position at 0, 0 and
    // present false. A returned 0 can also be a real glyph number.
    if (!IsText() || index >= GetNumGlyphs()) return 0;
    // Uses fText without a test of its own, so it must come after IsText.
    ReadGlyphRecords();
    // The record must lie wholly inside the buffer the engine handed out.
    if (!fRecordData || (uint64(index) + 1) * kGlyphRecordBytes > fRecordBytes) return 0;
    const uint8* data = fRecordData;
    uint32 glyph = 0;
    float xy[2] = {0, 0};
    // Copied by bytes, since the buffer need not be aligned for these types. Index 2 reads bytes
    // 24 to 35 and so needs a buffer of at least 36.
    std::memcpy(&glyph, data + uint64(index) * kGlyphRecordBytes, sizeof glyph);
    std::memcpy(xy, data + uint64(index) * kGlyphRecordBytes + 4, sizeof xy);
    if (present && fFont) *present = IsGlyphPresent(glyph);
    if (position) {
      position[0] = xy[0];
      position[1] = xy[1];
    }
    return glyph;
  }

  int32 GetFontType() override {
    const int32 type = FontInt(&ZTFontDictProcs::GetFontType, -1);
    // Shifted by one so that 0 can mean no known type: 0 becomes 1, 9 becomes 10, and both 10 and
    // the neutral -1 become 0. GetFontTechnology does the same for 0 to 4.
    return type >= 0 && type <= 9 ? type + 1 : 0;
  }
  int32 GetFontTechnology() override {
    const int32 technology = FontInt(&ZTFontDictProcs::GetFontTechnology, -1);
    return technology >= 0 && technology <= 4 ? technology + 1 : 0;
  }
  bool IsProtected() override {
    if (!IsText() || !fFont) return false;
    // Starts at 0, so a font whose permissions are not filled in counts as protected.
    uint32 permissions = 0;
    Call(&ZTFontDictProcs::GetPermissions, fFont.get(), &permissions);
    return (permissions & kAllPermissions) != kAllPermissions ||
           FontInt(&ZTFontDictProcs::IsGlyphraDesktopFont, 0) != 0;
  }
  bool IsFontAvailable() override {
    // Only a status of 0 counts as available; the neutral -1 makes an unanswered question a no.
    return IsText() && fFont && FontInt(&ZTFontDictProcs::GetFontStatus, -1) == 0;
  }

  void GetFontName(QRString* out) override {
    if (!out) return;
    *out = QRString(std::u16string());
    out->SetTranslatable(false);
    if (!IsText() || !fFont) return;
    ZIBRef asked = nullptr;
    int32 kind = 0;
    float scale = 1;
    // The name asked for comes first, so that a substituted font is reported as the one wanted and
    // not as its replacement. The full name follows, then the dictionary's font name.
    Call(&ZTFontDictProcs::GetSubstituteData, fFont.get(), &asked, &kind, &scale);
    std::u16string name;
    if (const std::string a = AtomText(asked); !a.empty()) {
      name = WideString(a).Units();
    } else {
      std::array<char16_t, kFullNameUnits> buffer{};
      int32 count = kFullNameUnits;
      // Called directly and not through Call, because the error code decides whether the buffer is
      // used. On entry count is the room in the buffer, afterwards the length of the name.
      const ZIBErr e = Procs().GetFullName(fFont.get(), buffer.data(), &count);
      // The engine's length is trusted only as far as the buffer reaches.
      count = std::clamp(count, 0, kFullNameUnits);
      if (e == kZIBNoError && count > 0) {
        name.assign(buffer.data(), size_t(count));
      } else {
        ZIBRef ps = nullptr;
        Call(&ZTFontDictProcs::GetFontName, fFont.get(), &ps);
        name = WideString(AtomText(ps)).Units();
      }
    }
    // An embedded font's subset prefix ("ABCDEF+") is not part of its name.
    if (FontInt(&ZTFontDictProcs::WasEmbedded, 0) != 0)
      if (const size_t plus = name.find(u'+'); plus != std::u16string::npos) name.erase(0, plus + 1);
    *out = QRString(name);
    // Set again because the assignment above replaced the whole string, its flag included.
    out->SetTranslatable(false);
  }

  bool IsCFF() override { return FontInt(&ZTFontDictProcs::IsCFF, 0) != 0; }
  bool IsKRNE() override { return FontInt(&ZTFontDictProcs::IsKRNE, 0) != 0; }
  bool HasOutlines() override { return FontInt(&ZTFontDictProcs::HasOutlines, 0) != 0; }
  bool WasEmbedded() override { return FontInt(&ZTFontDictProcs::WasEmbedded, 0) != 0; }
  bool HasDesignAxes() override { return FontInt(&ZTFontDictProcs::GetNumDesignAxes, 0) > 0; }

  void GetComposedRunStory(UIDRef* out) override {
    if (!out) return;
    ReadRunContext();
    *out = fRunStory;
  }

  const ComposedRun& GetComposedRun() override {
    if (fRunRead) return fRun;
    fRunRead = true;
    ReadRunContext();
    // Moving the context into a local releases it when this look-up ends. ReadRunContext does not
    // fetch it again, and the story it read stays in fRunStory.
    InterfacePtr<IPreflightArtworkTextContext> text(std::move(fRunContext));
    if (!text || !fRunStory.GetDataBase() || !fRunStory.GetUID().IsValid()) return fRun;
    preflight::objectmodel::WaxRunLookup lookup;
    lookup.database = fRunStory.GetDataBase();
    lookup.story = fRunStory.GetUID();
    lookup.index = int32(text->GetTextIndex());
    InterfacePtr<IQRUnknown> composed(preflight::objectmodel::QueryWaxRunAt(lookup));
    InterfacePtr<ITextRunAttributes> run(composed.get(), kTextRunAttributesIID);
    if (!run) return fRun;
    // Set only once the run's attributes are in hand. The adornment comes from ReadRunContext and
    // can be filled in even when found is false.
    fRun.found = true;
    fRun.justificationGlyphScale = run->GetJustificationGlyphScale();
    fRunAttributes = std::move(run);
    return fRun;
  }

  bool IsComposedRunFontMissing() override {
    if (!GetComposedRun().found || !fRunAttributes) return false;
    if (!fFontMissingRead) {
      fFontMissingRead = true;
      fFontMissing = fRunAttributes->IsFontMissing() != 0;
    }
    return fFontMissing;
  }

 private:
  static const ZTFontDictProcs& Procs() { return qgmclient::Procs<ZTFontDictProcs>(); }

  int32 FontInt(ZIBErr (*ZTFontDictProcs::*proc)(ZIBRef, int32*), int32 neutral) {
    // IsText must be asked first, since it is what fills fFont. A mark without text or font gets
    // the neutral value, and so does a question the engine leaves unanswered.
    if (!IsText() || !fFont) return neutral;
    int32 v = neutral;
    Call(proc, fFont.get(), &v);
    return v;
  }

  // The mark's first text context, its story and adornment, read once; the context is kept for
  // the run's look-up until that is made.
  void ReadRunContext() {
    if (fRunContextRead) return;
    fRunContextRead = true;
    InterfacePtr<IPreflightArtworkContext> contexts(this, kPreflightArtworkContextIID);
    // Only the first run context is taken, so the story and the composed run describe the start of
    // a mark that has several.
    fRunContext.reset(contexts ? contexts->QueryNthTextRunContext(0) : nullptr);
    if (!fRunContext) return;
    fRunContext->GetAdornmentClass(&fRun.adornment);
    fRunContext->GetStoryRef(&fRunStory);
  }

  // The text's glyph records, asked of the engine once: a text mark's glyphs never change, and the
  // engine makes every record (and every advance) afresh for each ask.
  void ReadGlyphRecords() {
    if (fRecordsRead) return;
    fRecordsRead = true;
    ZIBRef records = nullptr, advances = nullptr, flags = nullptr;
    Call(&ZTTextProcs::GetGlyphs, fText.get(), &records, &advances, &flags);
    fRecords.reset(records);
    // Advances and flags are not used, but they come with references to give back; these holders
    // release them on return.
    const GraphicsRef a(advances), f(flags);
    uint8* data = nullptr;
    uint64 size = 0;
    if (fRecords) Call(&ZIBSharedBuffProcs::GetData, fRecords.get(), &data, &size);
    // Points into the buffer held by fRecords, which must therefore stay as long as the glyphs are
    // read.
    fRecordData = data;
    fRecordBytes = data ? size : 0;
  }

  // The font's notdef glyph and valid ranges, asked once: a font's facts are fixed for its life.
  bool IsGlyphPresent(uint32 glyph) {
    if (!fRangesRead) {
      fRangesRead = true;
      Call(&ZTFontDictProcs::GetNotdefGlyphID, fFont.get(), &fNotdef);
      int32 ranges = 0;
      Call(&ZTFontDictProcs::GetNumValidGlyphIDRanges, fFont.get(), &ranges);
      for (int32 n = 0; n < ranges; ++n) {
        // These starting values form an empty range, so one the engine does not fill in matches no
        // glyph.
        int32 first = 0, last = -1;
        Call(&ZTFontDictProcs::GetNthValidGlyphIDRange, fFont.get(), n, &first, &last);
        fRanges.emplace_back(first, last);
      }
    }
    // Tested before the ranges, because the notdef glyph may lie inside one. With notdef 0 and
    // ranges 0 to 99 and 200 to 210, glyph 0 is absent, 205 present and 150 absent.
    if (glyph == fNotdef) return false;
    for (const auto& [first, last] : fRanges)
      if (first <= int32(glyph) && int32(glyph) <= last) return true;
    return false;
  }

  bool IsText() {
    if (fRead) return fIsText;
    // Set before the checks, while fIsText is still false, so every early return below is
    // remembered as not text.
    fRead = true;
    const artwork::ArtworkTreeNode node = artwork::NodeOf(this);
    if (!node.tree || node.tree->GetKind(node.index) != artwork::RecordKind::kMark) return false;
    QRMatrix unused;
    GraphicsRef path = node.tree->GetPath(node.index, &unused);
    if (!path) return false;
    int32 type = -1;
    Call(&QGMPathProcs::GetPathType, path.get(), &type);
    if (type != kQGMPathText) return false;
    ZIBRef text = nullptr;
    const float* matrix = nullptr;
    float width = 0;
    uint32 flags = 0;
    Call(&QGMPathProcs::GetPathText, path.get(), &text, &matrix, &width, &flags);
    if (!text) return false;
    fText = qgmclient::New(&ZTNewTextProcs::New, text);
    // The six numbers are copied because the path is a local reference and may be gone after the
    // return. Without a matrix the identity stays in place.
    if (matrix) std::copy(matrix, matrix + 6, fMatrix.begin());
    if (!fText) return false;
    ZIBRef font = nullptr;
    Call(&ZTTextProcs::GetFont, fText.get(), &font);
    // The font may be null even though the mark is text, which is why the font questions test
    // fFont as well as IsText.
    fFont.reset(font);
    fIsText = true;
    return true;
  }

  bool fRead = false;
  bool fIsText = false;
  GraphicsRef fText;
  FontRef fFont;
  std::array<float, 6> fMatrix{1, 0, 0, 1, 0, 0};
  bool fCountRead = false;
  uint32 fGlyphCount = 0;
  bool fRecordsRead = false;
  GraphicsRef fRecords;
  const uint8* fRecordData = nullptr;
  uint64 fRecordBytes = 0;
  bool fRunContextRead = false;
  InterfacePtr<IPreflightArtworkTextContext> fRunContext;
  UIDRef fRunStory;
  bool fRunRead = false;
  ComposedRun fRun;
  // The composed run, kept for the font test that only some marks need.
  InterfacePtr<ITextRunAttributes> fRunAttributes;
  bool fFontMissingRead = false, fFontMissing = false;
  bool fRangesRead = false;
  uint32 fNotdef = 0;
  std::vector<std::pair<int32, int32>> fRanges;
};

const preflight::FactoryRecord<PreflightArtworkTextInfo> gTextInfoRecord{kPreflightArtworkTextInfoImpl};

}  // namespace
