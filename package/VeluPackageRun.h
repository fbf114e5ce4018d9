// The passes of a document package run that the book engine shares: copying a document's fonts into
// "Document fonts", copying (and relinking) its links into "Links", putting the links back afterwards.
#pragma once

#include <filesystem>
#include <set>

#include "host/InterfacePtr.h"
#include "host/QLFile.h"
#include "host/TaskMonitor.h"
#include "host/UID.h"
#include "package/IVeluPreflight.h"
#include "package/IVeluPrefs.h"

class IPackageData;
class IQLMLExportService;
class ITaskJobService;

namespace package {

// Copies the files of the inventory's fonts that may be copied into "Document fonts" of the package
// folder and records each file written in `packaged` (kind 0) under the name it was written as. A
// file two fonts share is copied once; a different file of a name already taken gets the next free
// name ("name 1.ext"). True when every copy attempted succeeded.
bool16 CopyDocumentFonts(IVeluPreflight* inventory, const QLFile& packageFolder, IPackageData* packaged);
// The font files a fonts pass copied, by their source (made canonical).
using CopiedFonts = std::set<std::filesystem::path>;
// Copies one font file into `folder` (an existing "Document fonts") and records the copy in
// `packaged` under the name it was written as: a source `copied` holds already, or a file already in
// the folder with the same bytes, is neither copied nor recorded again; a different file of a name
// already taken (or a link of that name) makes the copy take "name 1.ext", "name 2.ext", ... False
// when the copy fails.
bool16 CopyFontFile(const QLFile& source, const QLFile& folder, CopiedFonts* copied, IPackageData* packaged);
// Copies the links into "Links": text links always (relinked), the others with `copyGraphics`
// (relinked with `relinkGraphics`). `*relinked` tells whether any link may have been pointed at a
// copy, so that the run puts it back. True when the links could be copied.
bool16 PackageLinks(const IVeluPreflight::LinkList& links, const QLFile& packageFolder, bool16 copyGraphics,
                    bool16 relinkGraphics, bool16* relinked);
// Points the graphic and text links of the list back at the files the inventory recorded. Always true.
bool16 RestoreLinks(const IVeluPreflight::LinkList& links);
// The session's package options; nil without a session workspace.
InterfacePtr<IVeluPrefs> SessionPackagePrefs();
// The first QLML export service, nil when none is registered.
InterfacePtr<IQLMLExportService> QLMLExporter();
InterfacePtr<ITaskJobService> ExportTaskService();

// An engine's getter and setter of one package option, kept in the session's package options.
#define PACKAGE_PREFS_OPTION(Name)                                                       \
  bool16 Get##Name() override {                                                          \
    InterfacePtr<IVeluPrefs> p = ::package::SessionPackagePrefs();                       \
    return p ? p->Get##Name() : kFalse;                                                  \
  }                                                                                      \
  void Set##Name(bool16 on) override {                                                   \
    if (InterfacePtr<IVeluPrefs> p = ::package::SessionPackagePrefs()) p->Set##Name(on); \
  }
void NoteLinkVersion(const UIDRef& link);
// The run's result from the ended export tasks (either may be empty): their error and warning alerts,
// and also their final states, so that an export that failed or was cancelled without an alert
// still fails (or cancels) the run. A package::PackageResult code.
int32 JudgeExports(const TaskInfo& pdf, const TaskInfo& qlml);

}  // namespace package
