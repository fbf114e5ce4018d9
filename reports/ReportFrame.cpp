// The report frames' shared facts.
#include "reports/ReportFrame.h"

#include "host/IBookPaginationOptions.h"
#include "host/Session.h"
#include "host/WFileUtility.h"
#include "package/IJobTicket.h"
#include "reports/ReportKeys.h"

namespace reports {
namespace {

// Sizes are printed in units of 1024 bytes.
constexpr int kSizeShift = 10;

// Shared by both file dates; the reader passed in decides which one. The empty check comes first,
// so the reader is not called for a file without a path.
std::optional<QRString> DateOf(bool16 (*read)(const QLFile&, uint64*), const QLFile& file) {
  uint64 seconds = 0;
  if (file.IsEmpty() || !read(file, &seconds)) return std::nullopt;
  return DateText(GlobalTime::FromUnixSeconds(int64(seconds)));
}

}  // namespace

InterfacePtr<IJobTicket> QueryJobTicket() {
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IQRUnknown> workspace(session ? session->QueryWorkspace() : nullptr);
  return InterfacePtr<IJobTicket>(workspace.get(), kJobTicketIID);
}

// Adds no separator of its own: any colon or space between label and value has to be part of the
// key's translated text.
void WriteLabelled(ReportLineWriter& w, const char* key, const QRString& value) {
  Line line;
  line.Key(key).Text(value);
  w.WriteLine(&line.Get());
}

void WriteReportHead(ReportLineWriter& w, const char* titleKey, const QRString& name, const QLFile& file) {
  using namespace keys;
  w.WriteReportLine(Tr(titleKey));
  w.WriteBlank();
  WriteLabelled(w, kVuPubName, name);
  w.WriteBlank();
  WriteLabelled(w, kVuPackageDate, NowText());
  // A date the file cannot give is replaced here, so the head keeps the same number of lines for
  // an unsaved publication.
  WriteLabelled(w, kVuCreationDate, FileCreationDateText(file).value_or(Tr(kVuNotAvail)));
  WriteLabelled(w, kVuModDate, FileModificationDateText(file).value_or(Tr(kVuNotAvail)));
}

QRString DateText(const GlobalTime& t) {
  QRString text;
  t.DateToString(&text, kTrue);
  return text;
}

QRString NowText() {
  // Date and time are both taken from this one value, so they belong to the same instant even when
  // midnight passes during the call.
  GlobalTime now;
  now.CurrentTime();
  QRString text = DateText(now);
  QRString time;
  now.TimeToString(&time);
  text.Append(" ");
  text.Append(time);
  return text;
}

std::optional<QRString> FileCreationDateText(const QLFile& file) {
  return DateOf(&WFileUtility::GetCreationDate, file);
}
std::optional<QRString> FileModificationDateText(const QLFile& file) {
  return DateOf(&WFileUtility::GetModificationDate, file);
}

// Callers must test for nil before translating the key.
const char* PaginationKey(int32 pagination) {
  switch (pagination) {
    case IBookPaginationOptions::kContinueFromPrevious:
      return keys::kVuNextPage;
    case IBookPaginationOptions::kContinueOnNextOdd:
      return keys::kVuOddPage;
    case IBookPaginationOptions::kContinueOnNextEven:
      return keys::kVuEvenPage;
    default:
      return nullptr;
  }
}

QRString SizeText(const QLFile& file) {
  uint64 bytes = 0;
  if (!WFileUtility::GetFileSize(file, &bytes)) return Tr(keys::kVuNotAvail);
  Line size;
  // The shift drops the remainder: 1023 bytes print as 0K, 1536 as 1K and 2048 as 2K.
  size.Num(bytes >> kSizeShift).Lit("K");
  return size.Get();
}

}  // namespace reports
