// The sections of a document's printing-instructions file: plug-ins, transparency, fonts, colours
// and inks, links and images, and print settings, each through the document's inventory facade.
#pragma once

#include "package/IPackageData.h"
#include "reports/ReportText.h"

class IVeluPreflight;

namespace reports::instructions {

void WritePluginsSection(IVeluPreflight* facade, ReportLineWriter& w);
void WriteTransparencySection(IVeluPreflight* facade, ReportLineWriter& w);
// A record is listed under "VuPackagedFonts" when the run's fonts pass copied one of its files into
// "Document fonts" (`packagedFonts`), else under "VuFontsNotPackaged".
void WriteFontsSection(IVeluPreflight* facade, ReportLineWriter& w,
                       const IPackageData::FileList& packagedFonts);
void WriteInksSection(IVeluPreflight* facade, ReportLineWriter& w);
// Placed text files are listed when missing; other links only with `copyLinkedGraphics`, when
// embedded or missing.
void WriteLinksSection(IVeluPreflight* facade, ReportLineWriter& w, bool16 copyLinkedGraphics);
void WritePrintSettingsSection(IVeluPreflight* facade, ReportLineWriter& w);

}  // namespace reports::instructions
