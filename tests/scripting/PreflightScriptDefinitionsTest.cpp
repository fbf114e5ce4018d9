// The plug-in's scripting definitions (resources/scripting/preflight.json), loaded with the plug-in:
// each code of preflight scripting on each type it belongs to reaches the provider that serves it,
// inherited types and the host's own included.
#include "ScriptingTestSupport.h"
#include "script/ScriptDefinitions.h"

namespace scriptingtest {
namespace {

using PreflightScriptDefinitionsTest = ScriptingTest;

// Looks up codes of preflight scripting in the loaded definitions and compares the provider class
// found with the one expected. A table covers properties, methods and elements on their types; a
// second loop covers the properties that the two options types share. The last checks turn to
// codes that a type must not have, once through the script client, so that a definition put on the
// wrong type is noticed as well as a missing one.
TEST_F(PreflightScriptDefinitionsTest, CodesReachTheirProviders) {
  // The shared pointer is held for the whole test because the method and element lookups below
  // return pointers into these definitions.
  const std::shared_ptr<const hostscript::ScriptDefinitions> defs = hostscript::CurrentScriptDefinitions();
  enum class Kind { kProperty, kMethod, kElements };
  struct Row {
    ScriptID type;
    ScriptID code;
    Kind kind;
    ClassID provider;
  };
  const ScriptID app = ScriptCodes::kApplicationType;
  const ScriptID doc = ScriptCodes::kDocumentType;
  const ScriptID book = ScriptCodes::kBookType;
  const ScriptID content = ScriptCodes::kBookContentType;
  const ClassID processes = kPreflightProcessScriptProviderBoss;
  const ClassID options = kPreflightOptionsScriptProviderBoss;
  // Documents and the application reach their options under one code, books under a code of their
  // own. A new code needs a row for each type it is defined on, since a row checks one pair of
  // type and code.
  const Row rows[] = {
      {app, codes::kProcessType, Kind::kElements, processes},
      {app, codes::kProfileType, Kind::kElements, kPreflightProfileScriptProviderBoss},
      {doc, codes::kProfileType, Kind::kElements, kPreflightProfileScriptProviderBoss},
      {codes::kProcessType, codes::kDiagnosticText, Kind::kProperty, processes},
      {codes::kProcessType, codes::kResultsStatusText, Kind::kProperty, processes},
      {codes::kProcessType, codes::kTreeText, Kind::kProperty, processes},
      {codes::kProcessType, codes::kTarget, Kind::kProperty, processes},
      {codes::kProcessType, codes::kProfile, Kind::kProperty, processes},
      {codes::kProcessType, codes::kAggregatedResults, Kind::kProperty, processes},
      {doc, codes::kDocumentProcess, Kind::kProperty, processes},
      {codes::kProcessType, ScriptCodes::kDeleteMethod, Kind::kMethod, processes},
      {codes::kProcessType, codes::kWaitForProcess, Kind::kMethod, processes},
      {codes::kProcessType, codes::kSaveReport, Kind::kMethod, processes},
      {book, codes::kSaveBookReport, Kind::kMethod, processes},
      {content, codes::kSaveBookReport, Kind::kMethod, processes},
      {app, codes::kPreflightOptions, Kind::kProperty, options},
      {doc, codes::kPreflightOptions, Kind::kProperty, options},
      {book, codes::kBookPreflightOptions, Kind::kProperty, options},
      {app, codes::kAvailableRules, Kind::kProperty, kPreflightApplicationScriptProviderBoss},
      {app, codes::kObjectTypeNames, Kind::kProperty, kPreflightApplicationScriptProviderBoss},
      {app, codes::kRuleCategories, Kind::kProperty, kPreflightApplicationScriptProviderBoss},
      // The host's own, beside the plug-in's.
      {doc, ScriptCodes::kNameProperty, Kind::kProperty, kDocumentScriptProviderBoss},
      {app, ScriptCodes::kOpenMethod, Kind::kMethod, kApplicationScriptProviderBoss},
  };
  for (const Row& r : rows) {
    // A failed comparison would print two class IDs and nothing about the row. The trace adds its
    // type and code, and ends with each pass of the loop.
    SCOPED_TRACE(hostscript::CodeText(r.type) + " " + hostscript::CodeText(r.code));
    // Starts as a default class ID. A method or element that is not found leaves it so, and the
    // row fails in the comparison below instead of reading through a null pointer.
    ClassID provider;
    if (r.kind == Kind::kProperty) provider = defs->FindProperty(r.type, r.code).provider();
    if (r.kind == Kind::kMethod && defs->FindMethod(r.type, r.code))
      provider = defs->FindMethod(r.type, r.code)->provider;
    if (r.kind == Kind::kElements && defs->FindElement(r.type, r.code))
      provider = defs->FindElement(r.type, r.code)->provider;
    EXPECT_EQ(provider, r.provider);
  }
  // Eight codes on two types make 16 lookups, all expected at the one options provider.
  for (ScriptID code :
       {codes::kScope, codes::kWorkingProfile, codes::kProfilePolicy, codes::kLayers,
        codes::kEmbedInNewDocuments, codes::kNonPrinting, codes::kPreflightOff, codes::kPasteboard}) {
    EXPECT_EQ(defs->FindProperty(codes::kOptionsType, code).provider(), options)
        << hostscript::CodeText(code);
    EXPECT_EQ(defs->FindProperty(codes::kBookOptionsType, code).provider(), options)
        << hostscript::CodeText(code);
  }
  // What the definitions do not give a type is not there.
  EXPECT_FALSE(defs->FindProperty(app, codes::kDocumentProcess));
  // A book has its options under kBookPreflightOptions, so the code used for documents and the
  // application must find nothing here.
  EXPECT_FALSE(defs->FindProperty(book, codes::kPreflightOptions));
  // The same gap seen from a script: the call ends with a property-not-found error.
  EXPECT_EQ(fClient.Get(App(), codes::kDocumentProcess).code, kScriptPropertyNotFoundError);
}

}  // namespace
}  // namespace scriptingtest
