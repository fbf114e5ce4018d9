// What both report writers share: UTF-8 text with CR LF after every line, the conversion from the
// host's UTF-16 text, the creation of the report file and a line writer that remembers failures.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/IQRStream.h"
#include "host/InterfacePtr.h"
#include "host/QLFile.h"
#include "host/QRString.h"
#include "host/Types.h"

namespace reports {

// The messages of the conversion's failure (std::runtime_error).
inline constexpr const char* kHighSurrogateMessage =
    "unicode: utf16 high surrogate found without low surrogate";
inline constexpr const char* kLowSurrogateMessage =
    "unicode: utf16 low surrogate found without high surrogate";

// Reads one code point from `first`; answers the position after it (`first` itself, nothing read, at
// `last`). Throws std::runtime_error on a surrogate without its partner.
const char16_t* DecodeUtf16CodePoint(const char16_t* first, const char16_t* last, uint32* codePoint);
// Appends the one to four UTF-8 bytes of a code point (at most 0x10FFFF, never a surrogate).
void AppendUtf8CodePoint(uint32 codePoint, std::string* bytes);
// Appends the UTF-8 form of [first, last); throws as DecodeUtf16CodePoint. Nothing is appended when
// it throws.
void Utf16ToUtf8(const char16_t* first, const char16_t* last, std::string* bytes);

// The file's writing stream; nil when it cannot be created, after the error alert
// "VuCouldNotCreate" when `showAlert` is set. The file appears only when the stream is closed.
IQRStream* CreateReportStream(const QLFile& file, bool16 showAlert);

// The translation of a key.
QRString Tr(const char* key);

// Writes report lines to a stream: each line, the last one too, ends with CR LF; one write per
// line or per block. A failed write is remembered (the stream's state), later writes go on being
// tried and Finish answers false. A line that cannot be converted throws before anything of it is
// written.
class ReportLineWriter {
 public:
  explicit ReportLineWriter(IQRStream* stream) : fStream(stream) {}

  // Appends CR LF to `line`, writes it and empties it (the line string is reused).
  void WriteLine(QRString* line);
  // Writes a copy of `line` with CR LF.
  void WriteReportLine(const QRString& line);
  void WriteBlank(int32 count = 1);
  // Between the two, lines are gathered and go out in one write at EndBlock. A conversion failure
  // drops the block.
  void BeginBlock();
  void EndBlock();

  bool Failed() const { return fFailed || (fStream && !fStream->IsOk()); }
  // The stream's two finishing operations; false when any write or either operation failed.
  bool Finish();

 private:
  void Emit(const QRString& line);
  void Write(const std::string& bytes);

  IQRStream* fStream;
  std::string fBytes;
  std::string fBlock;
  bool fInBlock = false;
  bool fFailed = false;
};

// A report line under construction: keys are translated, texts are taken as they are.
class Line {
 public:
  Line() { fText.SetTranslatable(false); }
  Line& Key(const char* key) {
    fText.Append(Tr(key));
    return *this;
  }
  Line& Text(const QRString& text) {
    fText.AppendW(std::u16string_view(text.Units()));
    return *this;
  }
  Line& Lit(std::string_view literal) {
    fText.Append(literal);
    return *this;
  }
  Line& Num(uint64 n);
  QRString& Get() { return fText; }

 private:
  QRString fText;
};

}  // namespace reports
