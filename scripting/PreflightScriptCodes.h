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

// Profiles, rules, rule data and rule results.
inline constexpr ScriptID kMemoryProfileType = Code("PMPF");
inline constexpr ScriptID kRuleInstanceType = Code("PFPR");        // a rule of a profile, either kind
inline constexpr ScriptID kNativeRuleInstanceType = Code("PFRI");  // a built-in rule of a profile
inline constexpr ScriptID kScriptRuleInstanceType = Code("PSRI");  // a script rule of a profile
inline constexpr ScriptID kNativeRuleType = Code("PFNR");          // an available built-in rule
inline constexpr ScriptID kScriptRuleType = Code("PFSR");          // a registered script rule
inline constexpr ScriptID kRuleDataType = Code("PFRD");
inline constexpr ScriptID kRuleResultType = Code("PVRt");

inline constexpr ScriptID kName = Code("pnam");
inline constexpr ScriptID kDescription = Code("pdes");
inline constexpr ScriptID kRuleID = Code("ID  ");
inline constexpr ScriptID kRuleEnabled = Code("ruFF");
inline constexpr ScriptID kRuleState = Code("ruAs");
inline constexpr ScriptID kRuleObjectTypes = Code("ruOT");
inline constexpr ScriptID kCheckFunction = Code("ruCk");
inline constexpr ScriptID kSecondFunction = Code("ruFp");
inline constexpr ScriptID kUIFunction = Code("ruUI");
inline constexpr ScriptID kDataType = Code("ruDT");
inline constexpr ScriptID kDataValue = Code("ruDV");
inline constexpr ScriptID kRuleResult = Code("rsVS");
inline constexpr ScriptID kResultSC = Code("ruSC");
inline constexpr ScriptID kResultSD = Code("ruSD");

inline constexpr ScriptID kDuplicate = Code("dupe");
inline constexpr ScriptID kEmbedProfile = Code("emPF");
inline constexpr ScriptID kUnembedProfile = Code("uneb");
inline constexpr ScriptID kLoadProfile = Code("ldPP");
inline constexpr ScriptID kSaveProfile = Code("save");
inline constexpr ScriptID kUpdateProfile = Code("updt");
inline constexpr ScriptID kAddRuleData = Code("aPRD");
inline constexpr ScriptID kUsing = Code("usng");
inline constexpr ScriptID kFile = Code("kfil");

// Rule states and rule-data types as scripts name them.
inline constexpr ScriptID kStateOff = Code("eRDb");
inline constexpr ScriptID kStateInfo = Code("eRRi");
inline constexpr ScriptID kStateWarning = Code("eRRw");
inline constexpr ScriptID kStateError = Code("eREr");
inline constexpr ScriptID kTypeBoolean = Code("rtBl");
inline constexpr ScriptID kTypeString = Code("rtSr");
inline constexpr ScriptID kTypeShortInt = Code("rtSi");
inline constexpr ScriptID kTypeInteger = Code("rtIn");
inline constexpr ScriptID kTypeReal = Code("rtRl");
inline constexpr ScriptID kTypeObject = Code("rtOb");
inline constexpr ScriptID kTypeList = Code("rtLt");
}  // namespace PreflightScriptCodes

// Classes of preflight scripting.
constexpr ClassID kPreflightProcessScriptBoss{80438};
// The providers' bosses (numbered 80680 upward, clear of the other service bosses).
constexpr ClassID kPreflightProcessScriptProviderBoss{80680};
constexpr ClassID kPreflightOptionsScriptProviderBoss{80681};
constexpr ClassID kPreflightApplicationScriptProviderBoss{80682};
constexpr ClassID kPreflightProfileScriptProviderBoss{80683};
constexpr ClassID kPreflightRuleInstanceScriptProviderBoss{80684};
constexpr ClassID kPreflightRuleDataScriptProviderBoss{80685};
constexpr ClassID kPreflightRuleScriptProviderBoss{80686};
constexpr ClassID kPreflightRuleResultScriptProviderBoss{80687};
// The proxy objects of rules, rule-data items and rule results are named in rules/PreflightRuleIDs.h.
