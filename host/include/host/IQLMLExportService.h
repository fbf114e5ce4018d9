// The host's exporter, the provider of service kQLMLExportService in the session's service registry:
// PDF and QLML exports of a document as background tasks. Each call reads what it needs of the
// document at once, on the caller's thread, and leaves the writing to the task, so the caller may go
// on changing the document. The task's completion follows the writing; a failure ends the task
// failed with an error alert saying why; a cancel ends it cancelled; the target file appears only
// once written whole (written beside it and renamed), and is removed again on failure or cancel.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/TaskMonitor.h"
#include "host/UID.h"

class IDocument;

constexpr ServiceID kQLMLExportService{113410};

class QUILL_HOST_API IQLMLExportService : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{113410};
  // The scope of ExportPDF: the document given, or the active document when none is given.
  static constexpr int32 kExportDocument = 1;

  // A PDF of the document's pages (the session's page range, ISessionPrefValue) drawn as for output,
  // fonts embedded as subsets, with the preset `preset` (the session's preset when it names none).
  // `*out` gets the task's handle; an empty handle and a failure code when nothing could be started
  // (no document, an unusable target). `reserved` is accepted as callers pass it (0).
  virtual ErrorCode ExportPDF(int32 scope, const UIDRef& preset, int32 reserved, const QLFile& target,
                              TaskInfo* out, IDocument* document = nullptr) = 0;
  // The document (the root of its database) as QLML, the host's XML form (host/document/FORMAT.md).
  // `flag` is accepted as callers pass it (1).
  virtual ErrorCode ExportQLML(const UIDRef& document, const QLFile& target, bool16 flag, TaskInfo* out) = 0;
};
constexpr IID kQLMLExportServiceIID = IQLMLExportService::kDefaultIID;
