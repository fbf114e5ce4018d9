// The handlers of text: text ranges, single characters, composed runs and their adornments, and
// whole text parcels; and the text algorithms that they and the story, footnote, cross-reference and
// table handlers share (quoting text, selecting it, its page, the identifier of a parcel).
#pragma once

#include "host/ParcelKey.h"
#include "objectmodel/native/NativeObjectHandler.h"

namespace nativetext {

// A quote is cut after this many UTF-16 units.
inline constexpr int32 kQuoteLength = 25;

// Where the text of a text-kind identifier (range, character, run, adornment, parcel) lies now: its
// story, its absolute start (the parcel's first index plus the offset; 0 when the parcel is gone)
// and its length.
struct TextSpan {
  UIDRef story;
  int32 start = 0;
  int32 length = 0;
};
TextSpan SpanOf(const PreflightObjectID& object);

// The cleaned quote of text[start, start + length): at most 25 units (one fewer when the 25th is
// the first half of a surrogate pair), tabs and line ends as spaces, runs of spaces as one, the
// ignorable characters left out. `truncated` tells whether the text went on.
std::u16string QuoteText(const UIDRef& story, int32 start, int32 length, bool* truncated);
// The description of a piece of text: "kPreflightOD_Text1Char ^1" or "kPreflightOD_TextNChars ^1
// ^2" around the quote, translated.
void DescribeText(QRString* out, const UIDRef& story, int32 start, int32 length);
// The description of the character at `start`: its Unicode name and code point ("kGlyphDescription
// ^1 ^2").
void DescribeGlyph(QRString* out, const UIDRef& story, int32 start, int32 length);
// Selects the text in the document's view (an insertion point at `start` for length 0); false when
// the document has no selection manager.
bool SelectText(const UIDRef& story, int32 start, int32 length);
// The page of the frame that shows `start`; text that no frame of the story shows (in a footnote, a
// table cell, overset) takes the page of what holds it. Empty when nothing shows it.
void GetTextPageString(QRString* out, const UIDRef& story, int32 start, int32 length);
// The identifier of a whole text parcel of the holder's parcel list (OTTextParcel, 28 bytes); nil
// when the holder has no parcel list.
PreflightObjectID MakeTextParcelObjectID(const UIDRef& holder, ParcelKey key, uint32 document);

// Offers the text parcel a text frame column (host interface 399) shows, when text parcels are
// wanted: as a child of the expanded object, or linked only when nothing else links it yet.
enum class ColumnLink { kPrimary, kSecondary };
void AddColumnParcel(IPreflightExpansionHelper* helper, IQRUnknown* column, ColumnLink link);

}  // namespace nativetext

class NativeObjectHandler_TextRange : public NativeObjectHandler_TextBase {
 public:
  using NativeObjectHandler_TextBase::NativeObjectHandler_TextBase;
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
};

class NativeObjectHandler_TextCharacter : public NativeObjectHandler_TextBase {
 public:
  using NativeObjectHandler_TextBase::NativeObjectHandler_TextBase;
  // The glyph description of the character.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
};

class NativeObjectHandler_WaxRun : public NativeObjectHandler_TextBase {
 public:
  using NativeObjectHandler_TextBase::NativeObjectHandler_TextBase;
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // The run's adornments (kenten, ruby, bullets and numbering), in the run's order.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};

class NativeObjectHandler_WaxRunAdornment : public NativeObjectHandler_TextBase {
 public:
  using NativeObjectHandler_TextBase::NativeObjectHandler_TextBase;
  // "Kenten", "Ruby", "Bullets and Numbering", else the quoted text of the run.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // Bullets and numbering are shown as an insertion point at the run's start.
  bool ShowObject(const PreflightObjectID& object) const override;
};

class NativeObjectHandler_TextParcel : public NativeObjectHandler_TextBase {
 public:
  using NativeObjectHandler_TextBase::NativeObjectHandler_TextBase;
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // The items anchored in the parcel (table frames, footnotes, inlines), its composed runs unless
  // the parcel waits to be composed again, and the cross-references whose sources start in it.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};
