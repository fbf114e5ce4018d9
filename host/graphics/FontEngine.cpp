// Fonts of drawn text from the font area's look-ups, and the font engine's procedure tables.
#include "graphics/FontEngine.h"

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "graphics/Dictionary.h"
#include "graphics/Image.h"
#include "graphics/TableSupport.h"
#include "host/WideString.h"
#include "host/ZTProcs.h"

namespace qgm {
namespace {

std::u16string UTF16(const std::string& utf8) {
  return WideString(std::string_view(utf8)).Units();
}

// Fonts by face, look-up status and asked name. The face alone would not do: look-ups without a
// face all have a nil pointer, and the status and asked name change the facts a font answers.
struct FontCache {
  std::mutex mutex;
  std::map<std::tuple<const hostfont::FontFace*, int32, std::string>, Ref<Font>> fonts;
  static FontCache& Get() {
    static auto* c = new FontCache;  // fonts live for the process, as their faces do
    return *c;
  }
};

}  // namespace

// Afterwards a look-up seen before makes a new Font, so a font handed out earlier and a later one
// for the same key are different objects.
void ForgetFonts() {
  FontCache& c = FontCache::Get();
  std::lock_guard lock(c.mutex);
  c.fonts.clear();
}

// Facts come from two sources: the look-up tells how the asked font was matched, the face tells
// what the font file holds. The substitute fields are filled before the face is examined, so they
// are kept even when no face can be read.
FontFacts FactsOfLookup(const hostfont::FontLookup& lookup) {
  FontFacts f;
  f.status = int32(fontnum::EngineStatusOf(lookup.status));
  if (!lookup.IsInstalled()) {
    f.substituteName = hostfont::FaceName(lookup.family, lookup.style);
    // 1 when only the style was substituted, 2 for every other look-up that isn't installed.
    f.substituteKind = lookup.status == fontnum::kFontStatusStyleSubstituted ? 1 : 2;
  }
  const hostfont::FontFace* face = lookup.face.get();
  if (!face || !face->IsReadable()) {
    // Without a readable face the asked names stand in: the family alone as PostScript name,
    // family and style joined as full name. The early return leaves type, permissions, metrics and
    // the rest at their defaults.
    f.postScriptName = lookup.family;
    f.fullName = UTF16(hostfont::FaceName(lookup.family, lookup.style));
    f.outlines = false;
    return f;
  }
  const hostfont::FontFacts& ff = face->Facts();
  f.type = int32(ff.type);
  f.technology = int32(ff.technology);
  f.permissions = ff.permissionWord;
  f.subscriptionDesktop = ff.subscription;
  f.fullName = UTF16(ff.fullName);
  f.postScriptName = ff.postScriptName;
  f.cff = ff.cff;
  f.kerning = ff.kerning;
  f.outlines = ff.outlines;
  f.embedded = ff.embedded;
  f.designAxes = int32(ff.axes.size());
  f.notdefGlyph = ff.notdefGlyph;
  for (const hostfont::GlyphRange& r : ff.validGlyphRanges) f.validGlyphRanges.emplace_back(int32(r.first), int32(r.last));
  // Metrics become fractions of the em, and the guard keeps a zero unitsPerEm out of the division.
  // The descent changes sign: with 1000 units per em, an ascender of 800 gives 0.8 and a descender
  // of -200 gives 0.2.
  if (ff.unitsPerEm > 0) {
    f.ascent = double(ff.ascender) / ff.unitsPerEm;
    f.descent = -double(ff.descender) / ff.unitsPerEm;
  }
  return f;
}

// Two look-ups with the same key get the same Font object, so callers may compare fonts by
// identity as long as ForgetFonts has not run in between.
Ref<Font> FontOfLookup(const hostfont::FontLookup& lookup) {
  FontCache& c = FontCache::Get();
  const auto key = std::make_tuple(lookup.face.get(), lookup.status, hostfont::FaceName(lookup.family, lookup.style));
  // Held from the search to the insertion, so two threads that miss on the same key can't each
  // make a font. Nothing called below may come back to FontOfLookup or ForgetFonts, because
  // std::mutex isn't recursive.
  std::lock_guard lock(c.mutex);
  if (auto it = c.fonts.find(key); it != c.fonts.end()) return it->second;
  Ref<Font> font = Font::Make(FactsOfLookup(lookup), lookup.face);
  c.fonts.emplace(key, font);
  return font;
}

namespace tables {
namespace {

// ---- texts ------------------------------------------------------------------------------------------

ProcSite sNewText("ZTNewText.New"), sGetFont("ZTText.GetFont"), sCharMatrix("ZTText.GetCharMatrix"),
    sNumGlyphs("ZTText.GetNumGlyphs"), sGlyphs("ZTText.GetGlyphs"), sBox("ZTText.GetOrientedBBox"),
    sBaseAddRef("ZTBase.AddRef");

// No copy is made: the handle given out refers to the same Text, with a reference of its own. As
// in the procedures below, the site is entered first, then the handle is resolved, then the out
// pointers are checked, and nothing is written before all three pass.
ZIBErr NewText(ZIBRef text, ZIBRef* out) {
  if (auto e = sNewText.Enter()) return e;
  Text* t = nullptr;
  if (auto e = Resolve(text, &t)) return e;
  if (!out) return kZIBErrNilArgument;
  *out = Hand(Ref<Text>::Share(t));
  return kZIBNoError;
}
ZIBErr GetFont(ZIBRef text, ZIBRef* font) {
  if (auto e = sGetFont.Enter()) return e;
  Text* t = nullptr;
  if (auto e = Resolve(text, &t)) return e;
  if (!font) return kZIBErrNilArgument;
  *font = Hand(Ref<Font>::Share(t->GetFont()));
  return kZIBNoError;
}
ZIBErr CharMatrix(ZIBRef text, float m[6]) {
  if (auto e = sCharMatrix.Enter()) return e;
  Text* t = nullptr;
  if (auto e = Resolve(text, &t)) return e;
  if (!m) return kZIBErrNilArgument;
  // Copies six floats starting at `a`, so the matrix must keep its six values next to each other,
  // in the order callers expect.
  std::memcpy(m, &t->CharMatrix().a, sizeof(float) * 6);
  return kZIBNoError;
}
ZIBErr NumGlyphs(ZIBRef text, uint32* count) {
  if (auto e = sNumGlyphs.Enter()) return e;
  Text* t = nullptr;
  if (auto e = Resolve(text, &t)) return e;
  if (!count) return kZIBErrNilArgument;
  *count = uint32(t->Glyphs().size());
  return kZIBNoError;
}
// Gives three parallel buffers: entry i of each belongs to glyph i. For three glyphs the advances
// and the flags take 12 bytes each, and the records three times sizeof(GlyphRecord). All three out
// pointers are required.
ZIBErr Glyphs(ZIBRef text, ZIBRef* records, ZIBRef* advances, ZIBRef* flags) {
  if (auto e = sGlyphs.Enter()) return e;
  Text* t = nullptr;
  if (auto e = Resolve(text, &t)) return e;
  if (!records || !advances || !flags) return kZIBErrNilArgument;
  const size_t n = t->Glyphs().size();
  std::vector<uint8> r(n * sizeof(GlyphRecord)), a(n * sizeof(float)), f(n * sizeof(uint32));
  if (n) std::memcpy(r.data(), t->Glyphs().data(), r.size());
  std::vector<float> widths;
  // Advances must give at least one width per glyph, since the copy below reads n floats from
  // `widths`. The checks on n keep memcpy from being called with the null data() an empty vector
  // may have.
  t->Advances(&widths);
  if (n) std::memcpy(a.data(), widths.data(), a.size());
  for (size_t i = 0; i < n; ++i) {
    // 1 marks a glyph the font lacks. The flag is copied as bytes because the buffer is a vector
    // of uint8, not of uint32.
    const uint32 lack = t->Lacks(i) ? 1u : 0u;
    std::memcpy(f.data() + i * sizeof(uint32), &lack, sizeof lack);
  }
  *records = Hand(SharedBuffer::Make(std::move(r)));
  *advances = Hand(SharedBuffer::Make(std::move(a)));
  *flags = Hand(SharedBuffer::Make(std::move(f)));
  return kZIBNoError;
}
// The box is the text's own, in the order left, top, right, bottom, and isn't mapped by
// `textMatrix`. That matrix is handed back in `m` for the caller to apply, or a default QGMMatrix
// when none was given.
ZIBErr Box(ZIBRef text, const float* textMatrix, float box[4], float m[6]) {
  if (auto e = sBox.Enter()) return e;
  Text* t = nullptr;
  if (auto e = Resolve(text, &t)) return e;
  if (!box || !m) return kZIBErrNilArgument;
  QRRect b;
  if (t->OrientedBox(&b)) {
    box[0] = float(b.Left()), box[1] = float(b.Top()), box[2] = float(b.Right()), box[3] = float(b.Bottom());
  } else {
    // A text without a box still succeeds, with four zeros, so callers can't tell it from an empty
    // box by the error code.
    box[0] = box[1] = box[2] = box[3] = 0;
  }
  const QGMMatrix identity;
  std::memcpy(m, textMatrix ? textMatrix : &identity.a, sizeof(float) * 6);
  return kZIBNoError;
}
const ZTNewTextProcs kNewText{&NewText};
// Filled by position, so the order must follow the struct's fields.
const ZTTextProcs kText{&GetFont, &CharMatrix, &NumGlyphs, &Glyphs, &Box};

// Works on the Object base without resolving to one kind, so texts, fonts and buffers are all
// counted through the same pair.
ZIBErr BaseAddRef(ZIBRef h) {
  if (auto e = sBaseAddRef.Enter()) return e;
  if (!h) return kZIBErrNilArgument;
  FromHandle(h)->AddRef();
  return kZIBNoError;
}
// Has no ProcSite, unlike the other procedures here, so no site error can keep a reference from
// being dropped.
ZIBErr BaseRelease(ZIBRef h) {
  if (!h) return kZIBErrNilArgument;
  FromHandle(h)->Release();
  return kZIBNoError;
}
const ZTBaseProcs kBase{&BaseAddRef, &BaseRelease};

// ---- font dictionaries ------------------------------------------------------------------------------

ProcSite sType("ZTFontDict.GetFontType"), sTech("ZTFontDict.GetFontTechnology"),
    sPerm("ZTFontDict.GetPermissions"), sDesktop("ZTFontDict.IsGlyphraDesktopFont"),
    sStatus("ZTFontDict.GetFontStatus"), sSubst("ZTFontDict.GetSubstituteData"), sFull("ZTFontDict.GetFullName"),
    sName("ZTFontDict.GetFontName"), sCFF("ZTFontDict.IsCFF"), sKRNE("ZTFontDict.IsKRNE"),
    sOutlines("ZTFontDict.HasOutlines"), sEmbedded("ZTFontDict.WasEmbedded"), sAxes("ZTFontDict.GetNumDesignAxes"),
    sNotdef("ZTFontDict.GetNotdefGlyphID"), sRanges("ZTFontDict.GetNumValidGlyphIDRanges"),
    sRange("ZTFontDict.GetNthValidGlyphIDRange");

// The common path of the procedures that answer a single fact: enter the site, resolve the font,
// check `out`, then store what `f` picks from the facts. A handle that doesn't resolve is
// therefore reported before a nil `out`.
template <class T, class F>
ZIBErr Answer(ProcSite& site, ZIBRef h, T* out, F&& f) {
  if (auto e = site.Enter()) return e;
  Font* font = nullptr;
  if (auto e = Resolve(h, &font)) return e;
  if (!out) return kZIBErrNilArgument;
  *out = f(font->Facts());
  return kZIBNoError;
}

ZIBErr Type(ZIBRef h, int32* v) { return Answer(sType, h, v, [](const FontFacts& f) { return f.type; }); }
ZIBErr Tech(ZIBRef h, int32* v) { return Answer(sTech, h, v, [](const FontFacts& f) { return f.technology; }); }
ZIBErr Perm(ZIBRef h, uint32* v) { return Answer(sPerm, h, v, [](const FontFacts& f) { return f.permissions; }); }
ZIBErr Desktop(ZIBRef h, int32* v) {
  return Answer(sDesktop, h, v, [](const FontFacts& f) { return f.subscriptionDesktop ? 1 : 0; });
}
ZIBErr Status(ZIBRef h, int32* v) { return Answer(sStatus, h, v, [](const FontFacts& f) { return f.status; }); }
// The name is handed out as a plain handle to the font's atom, with no new reference, so it is
// good only while the font is. The kind is the one set in FactsOfLookup, and the scale is 1 for
// every font.
ZIBErr Subst(ZIBRef h, ZIBRef* asked, int32* kind, float* scale) {
  if (auto e = sSubst.Enter()) return e;
  Font* font = nullptr;
  if (auto e = Resolve(h, &font)) return e;
  if (!asked || !kind || !scale) return kZIBErrNilArgument;
  *asked = ToHandle(font->AskedNameAtom());
  *kind = font->Facts().substituteKind;
  *scale = 1;
  return kZIBNoError;
}
// `count` is the buffer's capacity on entry and the full length in UTF-16 units on return, even
// when less was copied. For a name of 12 units and a capacity of 5, five units are copied and 12
// comes back. A capacity of 0 with a nil buffer just asks for the length. No terminator is
// written.
ZIBErr Full(ZIBRef h, char16_t* buffer, int32* count) {
  if (auto e = sFull.Enter()) return e;
  Font* font = nullptr;
  if (auto e = Resolve(h, &font)) return e;
  if (!count || (*count > 0 && !buffer)) return kZIBErrNilArgument;
  const std::u16string& name = font->Facts().fullName;
  // A negative capacity counts as 0, so it can't turn into a huge size_t.
  const size_t n = std::min<size_t>(name.size(), size_t(std::max(0, *count)));
  std::copy(name.begin(), name.begin() + ptrdiff_t(n), buffer);
  *count = int32(name.size());
  return kZIBNoError;
}
ZIBErr Name(ZIBRef h, ZIBRef* atom) {
  if (auto e = sName.Enter()) return e;
  Font* font = nullptr;
  if (auto e = Resolve(h, &font)) return e;
  if (!atom) return kZIBErrNilArgument;
  *atom = ToHandle(font->PostScriptNameAtom());
  return kZIBNoError;
}
ZIBErr CFF(ZIBRef h, int32* v) { return Answer(sCFF, h, v, [](const FontFacts& f) { return f.cff ? 1 : 0; }); }
ZIBErr KRNE(ZIBRef h, int32* v) { return Answer(sKRNE, h, v, [](const FontFacts& f) { return f.kerning ? 1 : 0; }); }
ZIBErr Outlines(ZIBRef h, int32* v) {
  return Answer(sOutlines, h, v, [](const FontFacts& f) { return f.outlines ? 1 : 0; });
}
ZIBErr Embedded(ZIBRef h, int32* v) {
  return Answer(sEmbedded, h, v, [](const FontFacts& f) { return f.embedded ? 1 : 0; });
}
ZIBErr Axes(ZIBRef h, int32* v) { return Answer(sAxes, h, v, [](const FontFacts& f) { return f.designAxes; }); }
ZIBErr Notdef(ZIBRef h, uint32* v) { return Answer(sNotdef, h, v, [](const FontFacts& f) { return f.notdefGlyph; }); }
ZIBErr Ranges(ZIBRef h, int32* v) {
  return Answer(sRanges, h, v, [](const FontFacts& f) { return int32(f.validGlyphRanges.size()); });
}
// `n` runs from 0 to one less than the count from Ranges. Any other value gives kZIBErrRange and
// leaves both outputs untouched.
ZIBErr Range(ZIBRef h, int32 n, int32* first, int32* last) {
  if (auto e = sRange.Enter()) return e;
  Font* font = nullptr;
  if (auto e = Resolve(h, &font)) return e;
  if (!first || !last) return kZIBErrNilArgument;
  const auto& ranges = font->Facts().validGlyphRanges;
  if (n < 0 || size_t(n) >= ranges.size()) return kZIBErrRange;
  *first = ranges[size_t(n)].first;
  *last = ranges[size_t(n)].second;
  return kZIBNoError;
}
// Also filled by position. Many entries have the same signature, so two in the wrong order would
// still compile and answer each other's question.
const ZTFontDictProcs kFontDict{&Type,  &Tech,     &Perm,     &Desktop, &Status, &Subst,  &Full,   &Name,
                                &CFF,   &KRNE,     &Outlines, &Embedded, &Axes,  &Notdef, &Ranges, &Range};

// Registers the tables during static initialisation; the variable exists only to run this. The &&
// chain stops at the first table that fails to register, and those after it are not tried.
[[maybe_unused]] const bool gRegistered =
    Register(kNewText) && Register(kText) && Register(kBase) && Register(kFontDict);

}  // namespace
}  // namespace tables
}  // namespace qgm
