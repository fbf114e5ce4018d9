// The four-character codes of preflight scripting (script types, properties, methods, parameters,
// enumerations) and the classes of its script objects and providers. The scripting definitions
// (resources/scripting/preflight.json) give scripts the names of the same codes.
#pragma once

#include "host/IDs.h"
#include "host/ScriptCodes.h"

namespace PreflightScriptCodes {
using ScriptCodes::Code;

// The undo mode the report export runs its script with.
inline constexpr ScriptID kReportScriptUndoMode = Code("eSrU");

// Script types.
inline constexpr ScriptID kProcessType = Code("PrP1");
inline constexpr ScriptID kOptionsType = Code("PFOp");
inline constexpr ScriptID kBookOptionsType = Code("FPBO");
inline constexpr ScriptID kProfileType = Code("PLPF");

// Process properties.
inline constexpr ScriptID kDiagnosticText = Code("pdes");
inline constexpr ScriptID kResultsStatusText = Code("PprR");
inline constexpr ScriptID kTreeText = Code("PprI");
inline constexpr ScriptID kTarget = Code("PFTt");
inline constexpr ScriptID kProfile = Code("PFPr");
inline constexpr ScriptID kAggregatedResults = Code("PAgR");
inline constexpr ScriptID kDocumentProcess = Code("PDAp");

// Process methods and their parameters.
inline constexpr ScriptID kWaitForProcess = Code("PrWP");
inline constexpr ScriptID kWaitTime = Code("PfWT");
inline constexpr ScriptID kSaveReport = Code("svPR");
inline constexpr ScriptID kSaveBookReport = Code("PRVu");
inline constexpr ScriptID kOpenAfterCreate = Code("rAop");
inline constexpr ScriptID kOptions = Code("pfOp");

// Preference objects: the options of the application, a document or a book.
inline constexpr ScriptID kPreflightOptions = Code("pfOp");
inline constexpr ScriptID kBookPreflightOptions = Code("pfBO");

// Option properties.
inline constexpr ScriptID kScope = Code("pfSc");
inline constexpr ScriptID kWorkingProfile = Code("pfWP");
inline constexpr ScriptID kProfilePolicy = Code("pfDc");
inline constexpr ScriptID kLayers = Code("pfLy");
inline constexpr ScriptID kEmbedInNewDocuments = Code("pfem");
inline constexpr ScriptID kNonPrinting = Code("pfNp");
inline constexpr ScriptID kPreflightOff = Code("pfOf");
inline constexpr ScriptID kPasteboard = Code("pfPB");

// Option enumerations.
inline constexpr ScriptID kAllLayers = Code("plAL");
inline constexpr ScriptID kVisibleLayers = Code("plVL");
inline constexpr ScriptID kVisiblePrintableLayers = Code("plVP");
inline constexpr ScriptID kEmbeddedProfilePolicy = Code("pdEM");
inline constexpr ScriptID kWorkingProfilePolicy = Code("pdPF");
inline constexpr ScriptID kSelectedDocuments = Code("pcSD");
inline constexpr ScriptID kAllDocuments = Code("pcAD");
inline constexpr ScriptID kAllPages = Code("pcAP");

// Application properties.
inline constexpr ScriptID kAvailableRules = Code("PFAR");
inline constexpr ScriptID kObjectTypeNames = Code("PFAO");
inline constexpr ScriptID kRuleCategories = Code("PFAC");
}  // namespace PreflightScriptCodes

// Classes of preflight scripting.
constexpr ClassID kPreflightProcessScriptBoss{80438};
// The providers' bosses (numbered 80680 upward, clear of the other service bosses).
constexpr ClassID kPreflightProcessScriptProviderBoss{80680};
constexpr ClassID kPreflightOptionsScriptProviderBoss{80681};
constexpr ClassID kPreflightApplicationScriptProviderBoss{80682};
constexpr ClassID kPreflightProfileScriptProviderBoss{80683};
