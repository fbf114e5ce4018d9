// Stored-profile conversion: a document saved by an older version of the plug-in (made by
// make-example-profile --older) opens with its profile names, retired rules and page-range text
// brought up to date as far as its data version asks; current data is left alone; a workspace's
// first profile becomes the default profile.
#include <gtest/gtest.h>

#include <fstream>

#include "document/PlugInDataConversion.h"
#include "engine/IPreflightOptions.h"
#include "host/IPlugInDataVersions.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleInfo.h"
#include "tests/support/PlugInModuleSession.h"

namespace {

namespace fs = std::filesystem;
using moduletest::ModuleTest;

const fs::path kOlderFixture =
    fs::path(QUILL_SOURCE_DIR) / "tests" / "engine" / "fixtures" / "older-profiles.qdoc";
constexpr PluginID kPreflight{80385};

class PreflightPhase2ConversionTest : public ModuleTest {
 protected:
  // The fixture with its data version replaced (or removed, for an empty text).
  fs::path Fixture(const std::string& version) {
    std::ifstream in(kOlderFixture, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string stored = "\"major\": 8,\n      \"minor\": 12";
    const size_t at = text.find(stored);
    EXPECT_NE(at, std::string::npos);
    if (version.empty()) {
      const size_t start = text.find(",\n  \"plugInDataVersions\"");
      const size_t end = text.find("]", at);
      text.erase(start, end + 1 - start);
    } else {
      text.replace(at, stored.size(), version);
    }
    const fs::path file = fDir / ("older-" + std::to_string(fCount++) + ".qdoc");
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  struct Seen {
    std::string name;
    bool retiredRule;
    std::string pageRange;
  };
  Seen Open(const fs::path& file) {
    InterfacePtr<IDocument> document = OpenDocument(file);
    EXPECT_TRUE(document);
    if (!document) return {};
    IDataBase* db = ::GetDataBase(document.get());
    InterfacePtr<IPreflightProfileManager> own(Hub()->QueryProfileManager(db));
    InterfacePtr<IPreflightProfile> first(own->QueryNthProfile(0));
    InterfacePtr<IPreflightProfileRules> rules(first.get(), kPreflightProfileRulesIID);
    InterfacePtr<IPreflightOptions> options(Hub()->QueryPreflightOptions(db));
    Seen seen{first->GetName().GetUTF8String(), rules->FindRuleIndexByID(WideString("TRVO_RichBlack")) >= 0,
              options->GetTransientText().GetUTF8String()};
    // Whatever was converted, the document now keeps the current version.
    InterfacePtr<IPlugInDataVersions> versions(hostdoc::QueryStoredVersions(db));
    int32 major = 0, minor = 0;
    EXPECT_TRUE(versions->GetVersion(kPreflight, &major, &minor));
    EXPECT_EQ(major * 100 + minor, 815);
    return seen;
  }
  int fCount = 0;
};

TEST_F(PreflightPhase2ConversionTest, TheStepsFollowTheStoredVersion) {
  struct Case {
    std::string version;  // the replacement of the stored version; empty: none stored
    const char* name;
    bool retiredRule;
    const char* pageRange;  // the fixture stores "2,3", the older page naming
  };
  const Case cases[] = {
      {"", "[Basic] (copy)", false, "2-3"},
      {"\"major\": 8,\n      \"minor\": 12", "[Basic] (copy)", false, "2-3"},
      {"\"major\": 7,\n      \"minor\": 99", "[Basic] (copy)", false, "2-3"},
      {"\"major\": 8,\n      \"minor\": 13", "kDefaultProfileName", false, "2-3"},
      {"\"major\": 8,\n      \"minor\": 14", "kDefaultProfileName", true, "2-3"},
      {"\"major\": 8,\n      \"minor\": 15", "kDefaultProfileName", true, "2,3"},
      {"\"major\": 9,\n      \"minor\": 0", "kDefaultProfileName", true, "2,3"},
  };
  for (const Case& c : cases) {
    const Seen seen = Open(Fixture(c.version));
    EXPECT_EQ(seen.name, c.name) << c.version;
    EXPECT_EQ(seen.retiredRule, c.retiredRule) << c.version;
    EXPECT_EQ(seen.pageRange, c.pageRange) << c.version;
    hostdoc::CloseAllDocuments();
  }
}

TEST_F(PreflightPhase2ConversionTest, PageRangeTextIsWrittenInTheCurrentNaming) {
  // Texts the fixture does not store: the step is asked again of the open document.
  InterfacePtr<IDocument> document = OpenDocument(Fixture("\"major\": 8,\n      \"minor\": 15"));
  ASSERT_TRUE(document);
  IDataBase* db = ::GetDataBase(document.get());
  InterfacePtr<IPreflightOptions> options(Hub()->QueryPreflightOptions(db));
  InterfacePtr<IPlugInDataVersions> versions(hostdoc::QueryStoredVersions(db));
  const struct {
    const char* stored;
    const char* converted;
  } cases[] = {{"2,3", "2-3"}, {"3, 1", "3, 1"}, {"", "1-5"}, {"7-9", "1-5"}, {"nonsense", "1-5"}};
  for (const auto& c : cases) {
    options->SetTransientText(QRString(c.stored));
    versions->SetVersion(kPreflight, 8, 14);
    hostdoc::ConvertPlugInData(db, true);
    EXPECT_EQ(options->GetTransientText().GetUTF8String(), c.converted) << c.stored;
  }
  // Current data is left as it is.
  options->SetTransientText(QRString("2,3"));
  hostdoc::ConvertPlugInData(db, true);
  EXPECT_EQ(options->GetTransientText().GetUTF8String(), "2,3");
}

TEST_F(PreflightPhase2ConversionTest, ConvertedDocumentsSaveTheCurrentVersion) {
  const fs::path file = Fixture("\"major\": 8,\n      \"minor\": 12");
  {
    InterfacePtr<IDocument> document = OpenDocument(file);
    ASSERT_TRUE(document);
    ASSERT_TRUE(hostdoc::SaveDocument(document).ok());
  }
  hostdoc::CloseAllDocuments();
  std::ifstream in(file);
  const std::string saved((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(saved.find("\"minor\": 15"), std::string::npos);
  // Opened again, nothing more changes: the copy keeps its name.
  const Seen again = Open(file);
  EXPECT_EQ(again.name, "[Basic] (copy)");
  EXPECT_FALSE(again.retiredRule);
  EXPECT_EQ(again.pageRange, "2-3");
}

TEST_F(PreflightPhase2ConversionTest, ExamplesHoldingPlugInDataStoreTheCurrentVersion) {
  // An example without the version would be converted as the oldest data each time it is opened.
  size_t checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(QUILL_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".qdoc") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    if (text.find("\"pluginObjects\"") == std::string::npos && text.find("\"addIns\"") == std::string::npos)
      continue;
    ++checked;
    EXPECT_NE(text.find("\"plugin\": 80385,\n      \"major\": 8,\n      \"minor\": 15"), std::string::npos)
        << entry.path();
  }
  EXPECT_GT(checked, 0u);
}

TEST_F(PreflightPhase2ConversionTest, AnOlderWorkspacesFirstProfileBecomesTheDefaultProfile) {
  IDataBase* db = SessionDataBase();
  InterfacePtr<IPreflightProfileManager> profiles = SessionProfiles();
  InterfacePtr<IPreflightProfile> first(profiles->QueryNthProfile(0));
  ASSERT_EQ(TheFacade()->SetProfileName(::GetUIDRef(first), QRString("Old")), kSuccess);
  InterfacePtr<IPlugInDataVersions> versions(hostdoc::QueryStoredVersions(db));
  ASSERT_TRUE(versions);
  versions->SetVersion(kPreflight, 8, 12);
  hostdoc::ConvertPlugInData(db, true);
  EXPECT_EQ(first->GetName().GetUTF8String(), "kDefaultProfileName");
  InterfacePtr<IPreflightProfileRules> rules(first.get(), kPreflightProfileRulesIID);
  std::vector<std::string> on;
  for (int32 i = 0; i < rules->GetRuleCount(); ++i) {
    InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(i));
    if (rule->GetRuleState() != 0) on.push_back(rule->GetRuleID().GetUTF8String());
  }
  EXPECT_EQ(on, (std::vector<std::string>{"TRVO_InaccessibleUrlLinks", "TRVO_MissingFonts",
                                          "TRVO_MissingModifiedGraphics", "TRVO_OversetText"}));
  // Current data is not converted again.
  ASSERT_EQ(TheFacade()->SetProfileName(::GetUIDRef(first), QRString("Kept")), kSuccess);
  hostdoc::ConvertPlugInData(db, true);
  EXPECT_EQ(first->GetName().GetUTF8String(), "Kept");
}

}  // namespace
