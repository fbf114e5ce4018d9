// Pieces the sections of both report files share: the key tables of font types and statuses, link
// and profile statuses, the counts lines of fonts, links and inks, the ink lines, the plug-in names
// and the print-settings lines in their printed order.
#pragma once

#include "host/QLFile.h"
#include "host/QRString.h"
#include "host/Types.h"
#include "host/UID.h"
#include "host/ZorpVector.h"
#include "reports/ReportText.h"

class IDocument;
class IInkDesc;
class ILinkDesc;
class IPlugInInfo;
class QLTime;
class IVeluBookPreflight;
class IVeluPreflight;
namespace package {
class PackageFontRecord;
}

namespace reports {

// Keys of a font record's type and status, of a link descriptor's status (its kind first: an
// embedded graphic reads "VuEmbedded") and of its profile status.
const char* FontTypeKey(uint32 type);
const char* FontStatusKey(uint32 status);
const char* LinkStatusKey(uint32 kind, uint32 status);
const char* ProfileStatusKey(uint32 profileStatus);

struct FontCounts {
  uint32 total = 0, missing = 0, embedded = 0, incomplete = 0, protectedFonts = 0;
};
struct LinkCounts {
  uint32 linked = 0, missing = 0, outOfDate = 0, inaccessible = 0, embedded = 0, usingRgb = 0, ospMissing = 0,
         layerOverrides = 0;
};
struct InkCounts {
  uint32 processInks = 0, spotInks = 0, duplicateSpots = 0, colourState = 0;
};
// The facade's counts; every count starts at zero, whatever the facade writes.
FontCounts TakeFontCounts(IVeluPreflight* facade);
LinkCounts TakeLinkCounts(IVeluPreflight* facade);
InkCounts TakeInkCounts(IVeluPreflight* facade);
FontCounts TakeFontCounts(IVeluBookPreflight* facade);
LinkCounts TakeLinkCounts(IVeluBookPreflight* facade);
InkCounts TakeInkCounts(IVeluBookPreflight* facade);

// "3 fonts used; 1 Missing, 0 Embedded, 0 Incomplete, 0 Protected".
void AppendFontCounts(Line* line, const FontCounts& c);
// The counts block of links: the links line (`beforeInaccessible` between the missing and the
// inaccessible counts), the images line, the layer-overrides and missing-profiles lines when their
// counts are not 0, and a blank line. Written as one block.
void WriteLinkCountsBlock(ReportLineWriter& w, const LinkCounts& c, std::string_view beforeInaccessible);
// "2 Process Inks; 1 Spot Inks", and the duplicate part when there are duplicates.
void AppendInkCounts(Line* line, const InkCounts& c);
// The colour-management key: "VeluCMSOFF" when the host's colour management is off, else
// "VuPSPMissing" when the colour state is above 0, else `otherwise` (may be null: no line).
const char* ColourManagementKey(uint32 colourState, const char* otherwise);
// The ink lines: the present process inks in the order cyan, magenta, yellow, black (a later ink of
// a process name replaces an earlier one), then every other ink in list order.
void WriteInkLines(ReportLineWriter& w, const ZorpVector<IInkDesc*>& inks);

// The package report's summary: the hidden-layers line when hidden layers are included, the fonts,
// links and inks counts and the colour-management line.
void WriteReportSummaryLines(ReportLineWriter& w, bool includeHidden, const FontCounts& fonts,
                             const LinkCounts& links, const InkCounts& inks);
// The inks counts line and the colour-management line, as one block with a blank line.
void WriteInkCountsBlock(ReportLineWriter& w, const InkCounts& c);
// The transparency summary and a blank line.
void WriteTransparencyLines(ReportLineWriter& w, const QRString& summary);
// The plug-ins count line, then a blank line and one line a name when there are any; true when
// there are.
bool WritePluginLines(ReportLineWriter& w, const ZorpVector<QRString>& names);

// The names the document's recorded plug-in list gives the facade's plug-ins, in the facade's order.
ZorpVector<QRString> PluginNamesOf(IVeluPreflight* facade);

// Releases the facade's descriptor references and deletes the list, however the section ends.
template <class Desc>
struct OwnedDescList {
  ZorpVector<Desc*>* list;
  ~OwnedDescList() {
    if (!list) return;
    for (Desc* d : *list)
      if (d) d->Release();
    delete list;
  }
};

// "- Name: ...; Type: ..., Status: ..." of a font record.
void WriteFontHeadLine(ReportLineWriter& w, const QRString& name, uint32 type, uint32 status);
// The protection line: unknown for a missing font, else whether it may not be embedded.
void WriteFontProtectionLine(ReportLineWriter& w, uint32 status, bool embeddable);
// The full name a report shows for a font record: its own when usable, the name otherwise, except
// that a TrueType font's full name always stands.
QRString FontFullNameText(const package::PackageFontRecord* record);

// What a link descriptor gives as the link's type: its colour-space name or its ink-mode name.
using LinkTypeText = void (ILinkDesc::*)(QRString*);
// The printing-instructions file's link lines: placed text files when missing, other links only with
// `copyLinkedGraphics`, when embedded or missing.
void WriteMissingOrEmbeddedLinks(ReportLineWriter& w, const ZorpVector<ILinkDesc*>& links,
                                 bool16 copyLinkedGraphics, LinkTypeText type);
// The package report's lines of one link, from its name line to its profile line.
void WriteReportLinkLines(ReportLineWriter& w, ILinkDesc* link, LinkTypeText type);

// The name the document's recorded plug-in list gives a plug-in; the not-available text when the
// list or the name is missing. `Refresh` the information object first (PlugInNames does).
class PlugInNames {
 public:
  explicit PlugInNames(IDocument* document);
  QRString NameOf(uint32 plugin) const;

 private:
  IPlugInInfo* fInfo = nullptr;
};

// The 22 print-settings lines, in their printed order: of the document's own print settings, or of
// those `bookSettings` names (with the document as context). False, nothing written, when the
// descriptor cannot be made or finds no print settings.
bool WritePrintSettingsLines(ReportLineWriter& w, IDocument* document, const UIDRef* bookSettings);

// The date of a time value, a blank and its time of day, as the host writes them.
QRString DateAndTimeText(const QLTime& t);

// Whether the fonts pass copied `source`: a copied file of its name, or of the name the pass gives a
// file whose name was taken ("name 1.ext") holding the same bytes.
bool WasCopied(const QLFile& source, const ZorpVector<QLFile>& copied);

// "12.5" with three decimals at most, in the locale's decimal form.
QRString InkFigure(QRReal value);

}  // namespace reports
