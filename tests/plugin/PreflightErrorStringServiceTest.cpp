// The plug-in's error-string service: a text for every one of its error codes.
#include <gtest/gtest.h>

#include "PlugInTestSession.h"
#include "host/IErrorStringService.h"
#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/StringTable.h"
#include "plugin/PreflightErrors.h"
#include "plugin/PreflightIDs.h"

namespace {

// Checks which error codes the plug-in's error-string service answers, and compares its keys and
// English texts with the ones written here. Each test gets a new session with the plug-in
// registered and start-up finished; SetUp then refills the static string table and fetches the
// service by its class ID. Three tests call that service directly, while the last goes through the
// host's general lookup. The service hands out keys, so a text is translated through Shown before
// it is compared with English.
class PreflightErrorStringServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test works with a
    // half-built session or a nil service.
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    std::string error;
    // The table is static and outlives a single test, so it is emptied before loading here and
    // again in TearDown.
    StringTable::Clear();
    ASSERT_EQ(StringTable::LoadFromEnvironment(&error), kSuccess) << error;
    InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
    ASSERT_TRUE(registry);
    // The static_cast checks nothing at run time: the interface ID in the query and the type in
    // the cast have to change together. A nil answer stays nil through the cast and is caught by
    // the next assertion.
    fService.reset(static_cast<IErrorStringService*>(registry->QueryServiceProviderByClassID(
        kErrorStringService, kPreflightErrorStringServiceBoss, kErrorStringServiceIID)));
    ASSERT_TRUE(fService);
  }
  void TearDown() override { StringTable::Clear(); }

  // The parameter is taken by value, so Translate works on a copy and the caller's string keeps
  // its key. The English text comes from the table that SetUp loaded.
  static std::string Shown(QRString text) {
    text.Translate();
    return text.GetUTF8String();
  }

  // Declared before fService on purpose of order: members are destroyed in reverse, so the service
  // pointer is let go while the session still exists.
  preflighttest::PlugInTestSession fSession;
  InterfacePtr<IErrorStringService> fService;
};

TEST_F(PreflightErrorStringServiceTest, EveryCodeHasAKeyWithAnEnglishText) {
  // Each of the plug-in's codes answers a translatable key whose English text is in the string table.
  struct Case {
    ErrorCode code;
    const char* key;
    // Compared character by character, so a reworded entry in the string table needs the same
    // change here.
    const char* english;
  };
  const Case cases[] = {
      {kPreflightUnknownRuleError, "kPreflightUnknownRuleError", "No preflight rule with that ID is known."},
      {kPreflightRuleAlreadyInProfileError, "kPreflightRuleAlreadyInProfileError",
       "The profile already contains this rule."},
      {kPreflightRuleNotInProfileError, "kPreflightRuleNotInProfileError",
       "The profile does not contain this rule."},
      {kPreflightProfileImportError, "kPreflightProfileImportError",
       "The preflight profile could not be imported: the file could not be opened."},
      {kPreflightImportActiveDocError, "kPreflightImportActiveDocError",
       "A profile cannot be imported from the active document."},
      {kPreflightImportDuplicateError, "kPreflightImportDuplicateError",
       "The document's embedded profile could not be copied into the session."},
      {kPreflightImportNoEmbeddedProfileError, "kPreflightImportNoEmbeddedProfileError",
       "The document has no embedded preflight profile."},
      {kPreflightProfileAlreadyEmbeddedError, "kPreflightProfileAlreadyEmbeddedError",
       "This profile is already the document's embedded profile."},
      {kPreflightProfileNameInUseError, "kPreflightProfileNameInUseError",
       "A profile of that name already exists, or the name is the default profile's."},
      {kPreflightProfileNameEmptyError, "kPreflightProfileNameEmptyError", "A profile name cannot be empty."},
      {kPreflightProfileNameInvalidError, "kPreflightProfileNameInvalidError",
       "A profile name cannot begin with \"[\", end with its only \"]\" or be nothing but blanks."},
      {kPreflightDefaultProfileDeleteError, "kPreflightDefaultProfileDeleteError",
       "The default profile cannot be deleted."},
      {kPreflightDefaultProfileRenameError, "kPreflightDefaultProfileRenameError",
       "The default profile cannot be renamed."},
      {kPreflightDefaultProfileLockedError, "kPreflightDefaultProfileLockedError",
       "The default profile and its rules cannot be changed."},
      {kNotProfileSnippetError, "kNotProfileSnippetError", "The file is not a preflight profile file."},
      // Process scripting's and the report export's codes.
      {ErrorCode(80399), "kPreflightResultsNotReadyError", "The preflight results are not complete yet."},
      {ErrorCode(80400), "kPreflightDocumentOffError", "Preflight is switched off for the document."},
      {ErrorCode(260), "kPreflightReportScriptMissingError",
       "The report script ExportPreflightReport.qjs is in neither the application's nor the user's script "
       "folder."},
  };
  // The checks inside are non-fatal, so one wrong row does not hide the rows after it.
  for (const Case& c : cases) {
    EXPECT_EQ(fService->HasUserErrorString(c.code, nullptr), kTrue) << c.code;
    const QRString text = fService->GetUserErrorString(c.code, nullptr);
    EXPECT_EQ(text.GetUTF8String(), c.key);
    EXPECT_TRUE(text.IsTranslatable()) << c.key;
    // For code 80400 the service answers "kPreflightDocumentOffError", and Shown turns that into
    // "Preflight is switched off for the document."
    EXPECT_EQ(Shown(text), c.english);
  }
  // Has to follow the loop, because the translations made there are what look the keys up.
  EXPECT_TRUE(StringTable::GetMissedKeys().empty());
}

TEST_F(PreflightErrorStringServiceTest, DescriptionsOnlyWhereTheTableGivesThem) {
  // The unknown-rule and import-failure codes carry a longer description; the others none.
  EXPECT_EQ(fService->HasUserErrorDescription(kPreflightUnknownRuleError, nullptr), kTrue);
  EXPECT_EQ(Shown(fService->GetUserErrorDescription(kPreflightUnknownRuleError, nullptr)),
            "The rule may come from a rule script that is no longer in the rule scripts folder.");
  EXPECT_EQ(fService->HasUserErrorDescription(kPreflightProfileImportError, nullptr), kTrue);
  // This code does have an error string, as the first test shows, so a string does not imply a
  // description.
  EXPECT_EQ(fService->HasUserErrorDescription(kPreflightRuleNotInProfileError, nullptr), kFalse);
  EXPECT_EQ(fService->HasUserErrorDescription(kPreflightImportActiveDocError, nullptr), kFalse);
}

TEST_F(PreflightErrorStringServiceTest, OtherCodesHaveNoText) {
  // Codes the plug-in does not own answer no text.
  for (ErrorCode code : {kSuccess, kCancel, ErrorCode(80393), ErrorCode(80403), ErrorCode(30477)}) {
    // Codes 260, 80399 and 80400 have texts but 80393 has none, so one range check could not pick
    // out the plug-in's codes.
    EXPECT_EQ(fService->HasUserErrorString(code, nullptr), kFalse) << code;
    // The getter must cope with an unknown code by itself, since it is called here even though the
    // query before it answers false.
    EXPECT_TRUE(fService->GetUserErrorString(code, nullptr).IsNull()) << code;
  }
}

TEST_F(PreflightErrorStringServiceTest, HostFindsTheTextThroughItsServices) {
  // The host's lookup over every error-string provider reaches the plug-in's texts.
  QRString text;
  // Only the code is passed, not the service's class, so this succeeds only if the service is
  // registered as an error-string provider.
  ASSERT_TRUE(ErrorStringUtils::GetErrorString(kPreflightImportNoEmbeddedProfileError, &text));
  EXPECT_EQ(Shown(text), "The document has no embedded preflight profile.");
}

}  // namespace
