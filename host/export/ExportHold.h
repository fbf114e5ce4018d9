// For tests that need an export still going at a chosen moment: exports of the held kinds, once their
// task runs, wait before writing anything until released or cancelled.
#pragma once

namespace hostexport {

enum ExportKind : unsigned { kPdfExport = 1, kQlmlExport = 2 };

// `kinds` is a mask of ExportKind; the held kinds add to those held already.
void HoldExports(unsigned kinds);
void ReleaseExports();

}  // namespace hostexport
