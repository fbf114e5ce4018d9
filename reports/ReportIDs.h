// The report writers' numbers: the writers' boss and interfaces and the instructions writer's signals.
#pragma once

#include "host/IDs.h"

constexpr ClassID kPackageReportBoss{80395};
constexpr IID kPackageReportIID{80396};
// The package report's interface, on the same boss; its number is the host's choice (the package's
// host block).
constexpr IID kPreflightReportIID{70590};

// Sent through the report boss's signal manager around the writing of an instructions file; no
// responder service is declared for them.
constexpr ServiceID kBeforeWriteDocumentInstructionsSignal{0x13A05};
constexpr ServiceID kAfterWriteDocumentInstructionsSignal{0x13A06};
constexpr ServiceID kBeforeWriteBookInstructionsSignal{0x13A07};
constexpr ServiceID kAfterWriteBookInstructionsSignal{0x13A08};
