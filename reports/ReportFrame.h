// Lines and facts both report frames write: the session's objects they read, dates of files and of
// now, file sizes, and the guard that puts the inventory's three view options back.
#pragma once

#include <optional>

#include "host/GlobalTime.h"
#include "host/InterfacePtr.h"
#include "host/QLFile.h"
#include "host/QRString.h"
#include "reports/ReportText.h"

class IJobTicket;
class IVeluPreflight;

namespace reports {

// The session workspace's form; nil without a workspace or form.
InterfacePtr<IJobTicket> QueryJobTicket();

// The long date of a time value; the date and time of now.
QRString DateText(const GlobalTime& t);
QRString NowText();
// The long date of a file's creation or last modification, from the file; nil when the file is
// empty or the system gives no such time.
std::optional<QRString> FileCreationDateText(const QLFile& file);
std::optional<QRString> FileModificationDateText(const QLFile& file);
// "123K": the file's size in units of 1024 bytes (rounded down); the not-available text when the
// file is missing.
QRString SizeText(const QLFile& file);

// The key's text followed by the value, as one line.
void WriteLabelled(ReportLineWriter& w, const char* key, const QRString& value);
// The head both report frames open with: the title, the publication's name, and the dates of now and
// of the publication file's creation and last change (the not-available text for a date the file
// does not give), with their blank lines.
void WriteReportHead(ReportLineWriter& w, const char* titleKey, const QRString& name, const QLFile& file);

// The key of a book's pagination (IBookPaginationOptions); nil for a value without one (the label
// then stands alone).
const char* PaginationKey(int32 pagination);

// Sets the facade's include-hidden, fonts-problems-only and links-problems-only options for the
// writing of the sections and puts the remembered values back in that order when it ends, also when
// the writing throws.
template <class Facade>
class ViewOptionsScope {
 public:
  ViewOptionsScope(Facade* facade, bool16 includeHidden)
      : fFacade(facade),
        fIncludeHidden(facade->GetIncludeHidden()),
        fFontsProblemsOnly(facade->GetFontsProblemsOnly()),
        fLinksProblemsOnly(facade->GetLinksProblemsOnly()) {
    facade->SetIncludeHidden(includeHidden);
    facade->SetFontsProblemsOnly(kFalse);
    facade->SetLinksProblemsOnly(kFalse);
  }
  ~ViewOptionsScope() {
    fFacade->SetIncludeHidden(fIncludeHidden);
    fFacade->SetFontsProblemsOnly(fFontsProblemsOnly);
    fFacade->SetLinksProblemsOnly(fLinksProblemsOnly);
  }
  ViewOptionsScope(const ViewOptionsScope&) = delete;
  ViewOptionsScope& operator=(const ViewOptionsScope&) = delete;

 private:
  Facade* fFacade;
  bool16 fIncludeHidden, fFontsProblemsOnly, fLinksProblemsOnly;
};

}  // namespace reports
