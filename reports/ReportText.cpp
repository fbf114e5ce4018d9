// Report text: UTF-16 to UTF-8, CR LF line ends, the report file's stream.
#include "reports/ReportText.h"

#include <limits>
#include <stdexcept>

#include "host/CAlert.h"
#include "host/StreamUtil.h"

namespace reports {
namespace {

constexpr char16_t kHighFirst = 0xD800, kHighLast = 0xDBFF, kLowFirst = 0xDC00, kLowLast = 0xDFFF;
// The stream's mode, file type "TEXT" and creator "????" the host's callers give.
constexpr uint32 kReportStreamMode = 0xA;
constexpr uint32 kTextFileType = 0x54455854;
constexpr uint32 kAnyCreator = 0x3F3F3F3F;
constexpr const char* kCouldNotCreateKey = "VuCouldNotCreate";
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

// A unit outside the surrogate range is the code point itself. A pair is joined from ten bits of
// each half: D83D DE00 gives 0x3D shifted to 0xF400, plus 0x200, plus 0x10000, which is 0x1F600.
const char16_t* DecodeUtf16CodePoint(const char16_t* first, const char16_t* last, uint32* codePoint) {
  if (first == last) return first;
  const char16_t u = *first;
  if (u >= kHighFirst && u <= kHighLast) {
    // The end test must come first, or a high surrogate as the last unit would read past the
    // range.
    if (first + 1 == last || first[1] < kLowFirst || first[1] > kLowLast)
      throw std::runtime_error(kHighSurrogateMessage);
    *codePoint = ((uint32(u) - kHighFirst) << 10) + (uint32(first[1]) - kLowFirst) + 0x10000;
    return first + 2;
  }
  if (u >= kLowFirst && u <= kLowLast) throw std::runtime_error(kLowSurrogateMessage);
  *codePoint = u;
  return first + 1;
}

// The first byte carries the length, the later ones six bits each. 0x20AC takes the three-byte
// branch and becomes E2 82 AC.
void AppendUtf8CodePoint(uint32 cp, std::string* bytes) {
  if (cp < 0x80) {
    bytes->push_back(char(cp));
  } else if (cp < 0x800) {
    bytes->push_back(char(0xC0 | (cp >> 6)));
    bytes->push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    bytes->push_back(char(0xE0 | (cp >> 12)));
    bytes->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    bytes->push_back(char(0x80 | (cp & 0x3F)));
  } else {
    bytes->push_back(char(0xF0 | (cp >> 18)));
    bytes->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    bytes->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    bytes->push_back(char(0x80 | (cp & 0x3F)));
  }
}

void Utf16ToUtf8(const char16_t* first, const char16_t* last, std::string* bytes) {
  const size_t before = bytes->size();
  try {
    while (first != last) {
      uint32 cp = 0;
      first = DecodeUtf16CodePoint(first, last, &cp);
      AppendUtf8CodePoint(cp, bytes);
    }
  } catch (...) {
    // Cuts the string back to its old length, so text that was there before the call survives and
    // half a line does not remain.
    bytes->resize(before);
    throw;
  }
}

// Returns a raw pointer that the caller has to own; both report methods put it into an
// InterfacePtr at once.
IQRStream* CreateReportStream(const QLFile& file, bool16 showAlert) {
  IQRStream* stream = StreamUtil::CreateFileStreamWrite(file, kReportStreamMode, kTextFileType, kAnyCreator);
  if (stream) return stream;
  if (showAlert) CAlert::ErrorAlert(Tr(kCouldNotCreateKey));
  return nullptr;
}

QRString Tr(const char* key) { return QRString(key, QRString::TranslateDuringCall::kYes); }

Line& Line::Num(uint64 n) {
  // AppendNumber takes a signed count; every count and size here fits well below its limit, and
  // one that does not is written from its digits rather than wrapped.
  if (n <= uint64(std::numeric_limits<int64>::max())) {
    fText.AppendNumber(int64(n));
  } else {
    fText.Append(std::to_string(n));
  }
  return *this;
}

// The whole line is converted before anything is passed on, which is why a conversion error leaves
// neither part of a line in the stream nor in the block. fBytes is a member so that its storage is
// reused from line to line.
void ReportLineWriter::Emit(const QRString& line) {
  const std::u16string& units = line.Units();
  fBytes.clear();
  Utf16ToUtf8(units.data(), units.data() + units.size(), &fBytes);
  fBytes.append(kLineEnd);
  if (fInBlock) {
    fBlock += fBytes;
    return;
  }
  Write(fBytes);
}

void ReportLineWriter::Write(const std::string& bytes) {
  if (!fStream) {
    // A missing stream counts as a failed write instead of a crash, and Failed reports it.
    fFailed = true;
    return;
  }
  fStream->XferBytes(const_cast<char*>(bytes.data()), bytes.size());
  if (!fStream->IsOk()) fFailed = true;
}

void ReportLineWriter::WriteLine(QRString* line) {
  Emit(*line);
  // Reached only after Emit succeeded; when the conversion throws, the caller's string keeps its
  // text.
  line->clear();
}

void ReportLineWriter::WriteReportLine(const QRString& line) { Emit(line); }

void ReportLineWriter::WriteBlank(int32 count) {
  static const QRString kEmpty(std::string_view(""));
  // A count of zero or less writes nothing.
  for (int32 i = 0; i < count; ++i) Emit(kEmpty);
}

// Blocks do not nest: a second call before EndBlock throws away what was gathered. This also
// clears the remains of a block that an exception cut short.
void ReportLineWriter::BeginBlock() {
  fBlock.clear();
  fInBlock = true;
}

void ReportLineWriter::EndBlock() {
  // Gathering ends before the write, and an empty block causes no write at all.
  fInBlock = false;
  if (!fBlock.empty()) Write(fBlock);
  fBlock.clear();
}

// Flush and Close are both called before either result is looked at, so a failed flush does not
// leave the stream open. An open block is not written here; EndBlock must have run first.
bool ReportLineWriter::Finish() {
  if (!fStream) return false;
  const ErrorCode flushed = fStream->Flush();
  const ErrorCode closed = fStream->Close();
  return !Failed() && flushed == kSuccess && closed == kSuccess;
}

}  // namespace reports
