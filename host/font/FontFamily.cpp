/*
 * Holds one font family of a document as a name and an ordered list of styles, finds styles by
 * index or spelling, and carries both through a stream. QueryFace first resolves the asked style
 * with GetStyleIndex, then hands the look-up to the document font model, which knows about the
 * missing mark. The members change in two places, Set and a successful read in ReadWrite.
 */
#include "font/FontFamily.h"

#include <cctype>

#include "database/StreamVersion.h"
#include "font/Font.h"
#include "font/FontModel.h"
#include "host/IQRStream.h"

namespace hostfont {

namespace {
constexpr uint8 kStreamVersion = 1;
constexpr uint32 kMaxStyles = 4096;
constexpr uint32 kMaxNameBytes = 4096;

void XferName(IQRStream* s, std::string& name) {
  uint32 count = uint32(name.size());
  s->XferInt32(count);
  if (!s->IsOk()) return;
  if (s->IsReading() && count > kMaxNameBytes) {
    s->SetFailure(StreamState::kCorrupt, "a font name of at most 4096 bytes");
    return;
  }
  // XferBytes fills the string in place, so it must have its full length first.
  if (s->IsReading()) name.assign(count, '\0');
  if (count) s->XferBytes(name.data(), count);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The bytes go through unsigned char because tolower is undefined for negative values, which
    // UTF-8 bytes can be in a signed char.
    unsigned char x = a[i], y = b[i];
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}
}  // namespace

QRString FontFamily::GetNthStyleName(int32 index) const {
  if (index < 0 || index >= GetNumFaces()) return QRString("");
  return QRString(fStyles[size_t(index)].name);
}

int32 FontFamily::GetStyleIndex(const QRString& style) const {
  std::string want = style.GetUTF8String();
  // The exact pass covers the whole list before case is ignored: with "bold" at 0 and "Bold" at 1,
  // asking for "Bold" gives 1.
  for (size_t i = 0; i < fStyles.size(); ++i)
    if (fStyles[i].name == want) return int32(i);
  for (size_t i = 0; i < fStyles.size(); ++i)
    if (EqualsIgnoringCase(fStyles[i].name, want)) return int32(i);
  // An empty style and "Regular" name the same face.
  if (IsRegularStyleName(want)) {
    for (size_t i = 0; i < fStyles.size(); ++i)
      if (IsRegularStyleName(fStyles[i].name)) return int32(i);
  }
  return -1;
}

QRString FontFamily::GetFaceName(const QRString& style) const {
  QRString name(FaceName(fFamily, style.GetUTF8String()));
  name.SetTranslatable(false);
  return name;
}

void FontFamily::GetFontName(const QRString& style, QRString* out) const {
  if (out) *out = GetFaceName(style);
}

IQRFont* FontFamily::QueryFace(const QRString& style, const QRString*, const QRReal*) const {
  // A style the document lists answers under the document's spelling of it, with its mark.
  const int32 index = GetStyleIndex(style);
  // An unlisted style keeps the caller's spelling and is not marked missing; the index test also
  // guards both accesses against -1.
  DocumentFontSpec spec{fFamily, index >= 0 ? fStyles[size_t(index)].name : style.GetUTF8String(),
                        index >= 0 && fStyles[size_t(index)].forcedMissing};
  return MakeFont(LookUpDocumentFont(spec));
}

void FontFamily::Set(std::string family, std::vector<Style> styles) {
  PreDirty();
  fFamily = std::move(family);
  fStyles = std::move(styles);
}

void FontFamily::ReadWrite(IQRStream* s, ImplementationID) {
  if (!hostdb::XferStreamVersion(s, kStreamVersion, "font family")) return;
  // The transfer works on copies, so a read that fails halfway leaves the family as it was.
  std::string family = fFamily;
  std::vector<Style> styles = fStyles;
  XferName(s, family);
  uint32 count = uint32(styles.size());
  s->XferInt32(count);
  if (!s->IsOk()) return;
  if (s->IsReading()) {
    // Checked before the list is sized, so a corrupt count cannot cause a huge allocation.
    if (count > kMaxStyles) {
      s->SetFailure(StreamState::kCorrupt, "at most 4096 styles of a font family");
      return;
    }
    styles.assign(count, Style{});
  }
  for (Style& st : styles) {
    XferName(s, st.name);
    // The stream keeps the form it had when the file's word was all there was: "not missing".
    bool notMissing = !st.forcedMissing;
    s->XferBool(notMissing);
    // Reading turns the stored flag back; writing inverts twice and changes nothing.
    st.forcedMissing = !notMissing;
  }
  // Writing ends here; only a complete, successful read replaces the members.
  if (!s->IsReading() || !s->IsOk()) return;
  fFamily = std::move(family);
  fStyles = std::move(styles);
}

}  // namespace hostfont
