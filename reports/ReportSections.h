// The sections of a document's package report: summary, plug-ins, transparency, fonts, links and
// images, colours and inks, and print settings, each through the document's inventory facade.
#pragma once

#include "reports/ReportText.h"

class IVeluPreflight;

namespace reports::report {

void WriteReportSummary(IVeluPreflight* facade, ReportLineWriter& w);
void WriteReportPlugins(IVeluPreflight* facade, ReportLineWriter& w);
void WriteReportTransparency(IVeluPreflight* facade, ReportLineWriter& w);
void WriteReportFonts(IVeluPreflight* facade, ReportLineWriter& w);
void WriteReportLinks(IVeluPreflight* facade, ReportLineWriter& w);
void WriteReportInks(IVeluPreflight* facade, ReportLineWriter& w);
void WriteReportPrintSettings(IVeluPreflight* facade, ReportLineWriter& w);

}  // namespace reports::report
