// The book sections of both report files, through the book's inventory facade: plug-ins,
// transparency, fonts, colours and inks, links and images, and print settings.
#pragma once

#include "package/IPackageData.h"
#include "reports/ReportText.h"

class IBookContent;
class IVeluBookPreflight;

namespace reports::book {

// The printing-instructions file's sections.
void WritePluginsSection(IVeluBookPreflight* facade, ReportLineWriter& w);
void WriteTransparencySection(IVeluBookPreflight* facade, ReportLineWriter& w);
void WriteFontsSection(IVeluBookPreflight* facade, ReportLineWriter& w,
                       const IPackageData::FileList& packagedFonts);
void WriteInksSection(IVeluBookPreflight* facade, ReportLineWriter& w);
void WriteLinksSection(IVeluBookPreflight* facade, ReportLineWriter& w, bool16 copyLinkedGraphics);
// The settings of the document of the entry the book names (opened for the section when closed).
void WritePrintSettingsSection(IBookContent* book, ReportLineWriter& w);

// The package report's sections.
void WriteReportSummary(IVeluBookPreflight* facade, ReportLineWriter& w);
void WriteReportPlugins(IVeluBookPreflight* facade, ReportLineWriter& w);
void WriteReportFonts(IVeluBookPreflight* facade, ReportLineWriter& w);
void WriteReportLinks(IVeluBookPreflight* facade, ReportLineWriter& w);
void WriteReportInks(IVeluBookPreflight* facade, ReportLineWriter& w);
// The book's own print settings, with the named entry's document as context.
void WriteReportPrintSettings(IBookContent* book, ReportLineWriter& w);

}  // namespace reports::book
