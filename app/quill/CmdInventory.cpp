// `quill inventory FILE`: takes the package-time inventory of a document, as the plug-in's inventory
// facade gives it, and prints its fonts (name, type, status, files), links and images (kind, status,
// colour space, ink mode, resolution, dates, page, layer overrides), inks (with duplicates and
// spots), colour profiles, print-settings lines and non-opaque objects.
#include <cstdio>
#include <filesystem>
#include <string>

#include "CmdInventoryBook.h"
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "Host.h"
#include "OpenedFiles.h"
#include "document/DocumentModel.h"
#include "host/ErrorCode.h"
#include "host/GlobalTime.h"
#include "host/IDataBase.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/QLFile.h"
#include "host/Session.h"
#include "package/IICCProfileDesc.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IPrintSettingsDesc.h"
#include "package/IVeluPreflight.h"

namespace quill {
namespace {

using package::PackageFontRecord;

// The string is taken by value, so translating it here leaves the caller's copy as it was. One
// that is already translated, or not translatable, goes straight to Shown.
std::string Text(QRString s) {
  if (s.IsTranslatable() && !s.HasTranslated()) s.Translate();
  return Shown(s.GetUTF8String());
}

// The type is the index into the table, so the order of the words is fixed by the facade's values:
// 0 gives "TrueType" and 8 gives "composite". A value past the end, such as 10, gives "unknown"
// and reads nothing outside the table.
const char* FontTypeWord(uint32 type) {
  constexpr const char* kWords[] = {
      "TrueType",          "Type 1",       "OpenType",  "CID", "OCF", "OpenType Type 1",
      "OpenType TrueType", "OpenType CID", "composite", "OCF"};
  return type < std::size(kWords) ? kWords[type] : "unknown";
}

// Indexed by the status value. The order differs from the link statuses below: "missing" is 1 for
// a font but 2 for a link, so the two tables can't be merged.
const char* FontStatusWord(uint32 status) {
  constexpr const char* kWords[] = {"installed",  "missing",           "supplied by a graphic",
                                    "incomplete", "embedded in a PDF", "subscribed"};
  return status < std::size(kWords) ? kWords[status] : "unknown";
}

// Indexed by kind from 0 to 11, for example 7 for "PDF". A new word belongs at the end, since one
// put in the middle would shift the meaning of the values after it.
const char* LinkKindWord(uint32 kind) {
  constexpr const char* kWords[] = {"undetermined",
                                    "image",
                                    "text",
                                    "embedded graphic",
                                    "EPS",
                                    "EPS (placed)",
                                    "embedded EPS",
                                    "PDF",
                                    "embedded PDF",
                                    "metafile",
                                    "embedded EPS text",
                                    "Quillane document"};
  return kind < std::size(kWords) ? kWords[kind] : "unknown";
}

const char* LinkStatusWord(uint32 status) {
  constexpr const char* kWords[] = {"up to date", "out of date", "missing", "embedded", "inaccessible"};
  return status < std::size(kWords) ? kWords[status] : "unknown";
}

// The values start at 1, so a switch is used instead of a table; 0 and anything above 3 give
// "unknown".
const char* InkKindWord(uint32 kind) {
  switch (kind) {
    case 1:
      return "process";
    case 2:
      return "spot";
    case 3:
      return "process (by its ink)";
    default:
      return "unknown";
  }
}

const char* ProfileKindWord(uint32 kind) {
  switch (kind) {
    case IICCProfileDesc::kHostProfile:
      return "the host's own";
    case IICCProfileDesc::kFileMissing:
      return "file missing";
    case IICCProfileDesc::kFileFound:
      return "file";
    default:
      return "none";
  }
}

// A time of 0 counts as not set and prints "-", so no made-up date appears for a link without one.
std::string Date(const QLTime& t) {
  if (t.GetTime() == 0) return "-";
  QRString date, time;
  t.DateToString(&date);
  t.TimeToString(&time);
  return date.GetUTF8String() + " " + time.GetUTF8String();
}

// Gives "-" when the UID is invalid, the document has no item list, or the list has no name for
// the page. The tests run in that order, so the null list is never called.
std::string PageName(IDocument* doc, UID page) {
  InterfacePtr<IDocItemList> pages(doc, kDocItemListIID);
  QRString name;
  if (!page.IsValid() || !pages || !pages->GetPageName(page, &name)) return "-";
  return Text(name);
}

void PrintFonts(std::FILE* out, IVeluPreflight* inventory) {
  bool16 ok = kTrue;
  uint32 total = 0, missing = 0, embedded = 0, incomplete = 0, protectedFonts = 0, flagged = 0;
  // The call fills every counter at once. The flagged count is needed as an argument but is not
  // printed.
  inventory->GetFontCounts(&ok, &total, &missing, &embedded, &incomplete, &protectedFonts, &flagged);
  std::fprintf(out, "fonts: %u (%u missing, %u embedded, %u incomplete, %u protected)\n", total, missing,
               embedded, incomplete, protectedFonts);
  // The unique_ptr frees the list itself; the records it points to are not freed here.
  std::unique_ptr<IVeluPreflight::FontList> fonts(inventory->GetFontList());
  // A null list is replaced by an empty one, so the loop does nothing. The conditional yields a
  // copy of the list, but that copies only pointers, and the records are the same ones.
  for (PackageFontRecord* r : fonts ? *fonts : IVeluPreflight::FontList()) {
    QRString name;
    inventory->GetRecordName(r, &name);
    std::string line = "  " + Text(name) + "; " + FontTypeWord(inventory->GetRecordFontType(r)) + "; " +
                       FontStatusWord(inventory->GetRecordStatus(r));
    if (!inventory->GetRecordEmbeddable(r)) line += " (protected)";
    QLFile* files = nullptr;
    int32 count = 0;
    inventory->GetRecordPackageFiles(r, &files, &count);
    // The first file is set off with "; " and later ones with ", ", so two files read "; a.otf,
    // b.otf". With a count of 0 nothing is added.
    for (int32 i = 0; i < count; ++i) line += (i ? ", " : "; ") + Shown(files[i].GetPathString());
    // The array belongs to this caller once the call has filled it in. If the pointer is still
    // null, delete[] does nothing.
    delete[] files;
    std::fprintf(out, "%s\n", line.c_str());
  }
}

void PrintLinks(std::FILE* out, IVeluPreflight* inventory) {
  bool16 ok = kTrue;
  uint32 c[8] = {};
  // The eight counters are filled in the order in which the format below prints them, from linked
  // to layer overrides. Changing the order of either one puts numbers beside the wrong words.
  inventory->GetLinkCounts(&ok, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
  std::fprintf(
      out,
      "links: %u linked (%u missing, %u out of date, %u inaccessible, %u embedded, %u RGB, %u missing "
      "profiles, %u with layer overrides)\n",
      c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
  // This list is owned here together with a reference to each descriptor: every descriptor is
  // released at the end of its turn, and the list is deleted after the loop.
  IVeluPreflight::LinkList* links = inventory->GetSortedLinkList();
  for (ILinkDesc* d : links ? *links : IVeluPreflight::LinkList()) {
    QRString name, colour, mode, actual, effective, layers;
    QLTime modified, updated;
    UID page;
    d->GetLinkName(&name);
    d->GetColorSpaceName(&colour);
    d->GetInkModeName(&mode);
    d->GetActualPPI(&actual);
    d->GetEffectivePPI(&effective);
    d->GetLayerOverridesText(&layers);
    d->GetFileModifiedTime(&modified);
    d->GetLinkUpdatedTime(&updated);
    d->GetPageUID(&page);
    std::string line =
        "  " + Text(name) + "; " + LinkKindWord(d->GetKind()) + "; " + LinkStatusWord(d->GetStatus());
    line += "; colour " + (colour.IsEmpty() ? std::string("-") : Text(colour));
    line += "; ink mode " + (mode.IsEmpty() ? std::string("-") : Text(mode));
    // Resolutions are left out when empty, unlike colour and ink mode, which show "-". With both
    // present the line reads "; 300 ppi (effective 150)".
    if (!actual.IsEmpty()) line += "; " + Text(actual) + " ppi";
    if (!effective.IsEmpty()) line += " (effective " + Text(effective) + ")";
    line += "; modified " + Date(modified) + "; updated " + Date(updated);
    line += "; page " + PageName(inventory->GetDocument(), page);
    line += "; layer overrides " + Text(layers);
    std::fprintf(out, "%s\n", line.c_str());
    // Must stay the last use of the descriptor in the turn, because the reference taken with the
    // list ends here. An early continue added above would skip it.
    d->Release();
  }
  delete links;
}

void PrintInks(std::FILE* out, IVeluPreflight* inventory) {
  bool16 ok = kTrue;
  uint32 process = 0, spot = 0, duplicates = 0, state = 0;
  inventory->GetInkCounts(&ok, &process, &spot, &duplicates, &state);
  std::fprintf(out, "inks: %u process, %u spot, %u duplicate spot%s\n", process, spot, duplicates,
               duplicates == 1 ? "" : "s");
  // Owned in the same way as the link list: one Release for each descriptor, then the list itself.
  IVeluPreflight::InkList* inks = inventory->GetSortedInkList();
  for (IInkDesc* d : inks ? *inks : IVeluPreflight::InkList()) {
    QRString name;
    QRReal angle = 0, lpi = 0;
    d->GetName(&name);
    d->GetAngle(&angle);
    d->GetLinesPerInch(&lpi);
    // The state test tells inks used by visible content from those found only in hidden content.
    // Whole numbers print without decimals through %g, so 45.0 degrees shows as 45.
    std::fprintf(out, "  %s; %s; %s; %g lpi at %g degrees\n", Text(name).c_str(), InkKindWord(d->GetKind()),
                 d->IsStateOne() ? "used by visible content" : "used by hidden content only", lpi, angle);
    d->Release();
  }
  delete inks;
}

void PrintProfiles(std::FILE* out, IVeluPreflight* inventory) {
  std::fprintf(out, "colour profiles:\n");
  const char* roles[] = {"RGB source", "CMYK source"};
  // The index is both the argument that selects the profile and the position of its role word, so
  // 0 is the RGB source and 1 the CMYK source.
  for (uint32 index = 0; index < 2; ++index) {
    InterfacePtr<IICCProfileDesc> profile(inventory->CreateProfileDesc(index));
    // A missing description still gets its line, so the output has both roles every time.
    if (!profile) {
      std::fprintf(out, "  %s: none\n", roles[index]);
      continue;
    }
    QRString name;
    QLFile file;
    profile->GetName(&name);
    profile->GetFile(&file);
    std::string line =
        std::string("  ") + roles[index] + ": " + Text(name) + "; " + ProfileKindWord(profile->GetKind());
    // The path is added only when the description names a file, whichever kind word was printed
    // before it.
    if (!file.IsEmpty()) line += "; " + Shown(file.GetPathString());
    std::fprintf(out, "%s\n", line.c_str());
  }
}

void PrintSettings(std::FILE* out, IDocument* doc) {
  std::fprintf(out, "print settings:\n");
  InterfacePtr<IPrintSettingsDesc> settings(
      static_cast<IPrintSettingsDesc*>(CreateObject(kPrintSettingsDescBoss, kPrintSettingsDescIID)));
  // Init has to succeed before any line is asked for. A failed creation and a failed Init look the
  // same to the reader: "(none)".
  if (!settings || !settings->Init(doc)) {
    std::fprintf(out, "  (none)\n");
    return;
  }
  // The table holds pointers to member functions, so each entry is called on the settings object
  // and returns one line of text. The order of the table is the order of the output.
  for (PrintSettingsLine line : kPrintedSettingsLines) std::fprintf(out, "  %s\n", Text(((*settings).*line)()).c_str());
}

// The inventory is taken whole first and printed afterwards, section by section, from the same
// facade object. The exit status comes from the facade's own verdict at the end, not from the
// printed counts.
int RunInventory(Invocation& call) {
  const std::string& file = call.parsed.operands[0];
  if (!CheckInputFile(call, file)) return kExitInput;
  const std::filesystem::path path = file;
  // A book goes to its own routine before anything tries to open the path as a document.
  if (IsBookFile(path)) return RunBookInventory(call, path);
  const OpenedDocument document(call, path);
  if (!document) return kExitInput;

  InterfacePtr<IVeluPreflight> inventory(
      static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
  if (!inventory) {
    std::fprintf(call.err, "quill: the package plug-in is not loaded\n");
    return kExitInput;
  }
  inventory->Init(document);
  // The global error code is shared by the session. Clearing it first makes sure that a cancel
  // read after Preflight belongs to this run and not to an earlier call.
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  inventory->Preflight();
  if (ErrorUtils::QRGetGlobalErrorCode() == kCancel || !inventory->IsPreflighted()) {
    // A cancelled inventory has nothing whole to show.
    std::fprintf(call.err, "quill: %s: the inventory was cancelled\n", Shown(file).c_str());
    // The cancel has been reported, so the shared code is cleared again and later work in the
    // session does not see it.
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    return kExitProblems;
  }
  QRString name;
  document->GetName(&name);
  std::fprintf(call.out, "%s: inventory\n", Text(name).c_str());
  PrintFonts(call.out, inventory);
  PrintLinks(call.out, inventory);
  PrintInks(call.out, inventory);
  PrintProfiles(call.out, inventory);
  PrintSettings(call.out, document);
  QRString summary;
  inventory->GetTransparencySummary(&summary);
  std::fprintf(call.out, "%s\n", Text(summary).c_str());
  return inventory->IsAllClean() ? kExitOk : kExitProblems;
}

const CommandRegistration gInventory{{.name = "inventory",
                                      .usage = "FILE|BOOK.qbook",
                                      .summary = "list a document's (or a book's merged) fonts, links, inks, "
                                                 "colour profiles and print settings as packaging sees them",
                                      .needsHost = NeedsHost::kYes,
                                      .run = &RunInventory,
                                      .minOperands = 1,
                                      .maxOperands = 1,
                                      .tooFew = "inventory needs a document or book file",
                                      .tooMany = "inventory takes one document or book file"}};

}  // namespace
}  // namespace quill
