// Options scripting: the preflight options of the application and of documents, and the book options,
// read and changed through their preference objects, with the access checks and the bad values.
#include "ScriptingTestSupport.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "host/IProfileQLXUtils.h"
#include "rules/IPreflightProfile.h"

namespace scriptingtest {
namespace {

class PreflightOptionsScriptProviderTest : public ScriptingTest {
 protected:
  void SetUp() override {
    ScriptingTest::SetUp();
    if (HasFatalFailure()) return;
    const fs::path fivePages = fDir / "five.qdoc";
    std::ofstream(fivePages)
        << R"({"format":"quill-document","version":1,"spreads":[{"pages":[{},{},{},{},{}]}]})";
    fDocument = OpenDocument(fivePages);
    ASSERT_TRUE(fDocument);
    fDocOptions = ObjectOf(fClient.Get(ScriptOf(fDocument), codes::kPreflightOptions));
    fAppOptions = ObjectOf(fClient.Get(App(), codes::kPreflightOptions));
    ASSERT_TRUE(fDocOptions && fAppOptions);
    EXPECT_EQ(fDocOptions->GetObjectType(ScriptInfo()), codes::kOptionsType);
  }
  void TearDown() override {
    fDocOptions.reset();
    fAppOptions.reset();
    fDocument.reset();
    ScriptingTest::TearDown();
  }
  IDataBase* DocDB() const { return ::GetDataBase(fDocument.get()); }
  static ScriptData E(ScriptID code) { return ScriptData::Enumeration(code); }

  InterfacePtr<IDocument> fDocument;
  InterfacePtr<IScript> fDocOptions;
  InterfacePtr<IScript> fAppOptions;
};

// The page scope of a document: a page range of it, or every page; a range naming no page is refused
// and changes nothing; the session has no page scope.
TEST_F(PreflightOptionsScriptProviderTest, APageScopeIsARangeOfTheDocumentOrEveryPage) {
  ASSERT_TRUE(fClient.Set(fDocOptions, codes::kScope, ScriptData::String(QRString("1-3"))).ok());
  EXPECT_EQ(OptionsOf(DocDB())->GetTransientID(), 1u);
  EXPECT_EQ(OptionsOf(DocDB())->GetTransientText().GetUTF8String(), "1-3");
  EXPECT_EQ(fClient.Get(fDocOptions, codes::kScope).value, ScriptData::String(QRString("1-3")));
  EXPECT_EQ(fClient.Set(fDocOptions, codes::kScope, ScriptData::String(QRString("9-12"))).code,
            kInvalidScriptValueError);
  EXPECT_EQ(fClient.Set(fDocOptions, codes::kScope, E(codes::kAllLayers)).code, kInvalidScriptValueError);
  EXPECT_EQ(OptionsOf(DocDB())->GetTransientText().GetUTF8String(), "1-3");
  ASSERT_TRUE(fClient.Set(fDocOptions, codes::kScope, E(codes::kAllPages)).ok());
  EXPECT_EQ(fClient.Get(fDocOptions, codes::kScope).value, E(codes::kAllPages));
  EXPECT_EQ(OptionsOf(DocDB())->GetTransientID(), 0u);
  EXPECT_EQ(fClient.Get(fAppOptions, codes::kScope).code, kInvalidScriptObjectError);
  EXPECT_EQ(fClient.Set(fAppOptions, codes::kScope, E(codes::kAllPages)).code, kInvalidScriptObjectError);
}

// The working profile: by name (an unknown name gives the session's first profile, the default
// profile's text stands for its key) or by profile object; read back translated.
TEST_F(PreflightOptionsScriptProviderTest, TheWorkingProfileIsChosenByNameOrObject) {
  UID made;
  ASSERT_EQ(TheFacade()->NewSessionProfile(QRString("Press"), QRString(""), kFalse, &made), kSuccess);
  InterfacePtr<IPreflightProfileManager> profiles = SessionProfiles();
  InterfacePtr<IPreflightProfile> first(profiles->QueryNthProfile(0));
  const QRString firstName = first->GetName();

  ASSERT_TRUE(fClient.Set(fAppOptions, codes::kWorkingProfile, ScriptData::String(QRString("Press"))).ok());
  EXPECT_EQ(OptionsOf(nullptr)->GetProfileName().GetUTF8String(), "Press");
  ASSERT_TRUE(
      fClient.Set(fAppOptions, codes::kWorkingProfile, ScriptData::String(QRString("No such profile"))).ok());
  EXPECT_EQ(OptionsOf(nullptr)->GetProfileName(), firstName);
  ASSERT_TRUE(
      fClient.Set(fAppOptions, codes::kWorkingProfile, ScriptData::String(QRString("[Basic] (working)")))
          .ok());
  EXPECT_EQ(OptionsOf(nullptr)->GetProfileName().GetUTF8String(), "kDefaultProfileName");
  EXPECT_EQ(fClient.Get(fAppOptions, codes::kWorkingProfile).value,
            ScriptData::String(QRString("[Basic] (working)")));
  {
    // In an interchange the stored key travels as it is.
    InterchangeScope interchange;
    EXPECT_EQ(fClient.Get(fAppOptions, codes::kWorkingProfile).value,
              ScriptData::String(QRString("kDefaultProfileName")));
  }
  InterfacePtr<IScript> press = ScriptOf(InterfacePtr<IPreflightProfile>(
      static_cast<IPreflightProfile*>(SessionDataBase()->Instantiate(made, kPreflightProfileIID))));
  ASSERT_TRUE(fClient.Set(fDocOptions, codes::kWorkingProfile, ScriptData::Object(press.get())).ok());
  EXPECT_EQ(OptionsOf(DocDB())->GetProfileName().GetUTF8String(), "Press");
  EXPECT_FALSE(OptionsOf(DocDB())->GetTransientFlag());
  for (const ScriptData& bad :
       {ScriptData::String(QRString("")), ScriptData::Int32(3), ScriptData::Object(App().get())})
    EXPECT_EQ(fClient.Set(fDocOptions, codes::kWorkingProfile, bad).code, kInvalidScriptValueError);
}

// Layers through a copy of the options; the profile policy on a document's options sets the
// session's (the document's own stays what it was).
TEST_F(PreflightOptionsScriptProviderTest, LayersAndThePolicy) {
  ASSERT_TRUE(fClient.Set(fDocOptions, codes::kLayers, E(codes::kAllLayers)).ok());
  EXPECT_EQ(OptionsOf(DocDB())->GetScope(), 0);
  EXPECT_EQ(fClient.Get(fDocOptions, codes::kLayers).value, E(codes::kAllLayers));
  // Any code but the two ends is the middle one.
  ASSERT_TRUE(fClient.Set(fDocOptions, codes::kLayers, E(codes::kAllPages)).ok());
  EXPECT_EQ(OptionsOf(DocDB())->GetScope(), 1);
  EXPECT_EQ(fClient.Set(fDocOptions, codes::kLayers, ScriptData::Int32(2)).code, kInvalidScriptValueError);

  const int32 docPolicy = OptionsOf(DocDB())->GetOptionInt();
  const int32 wanted = OptionsOf(nullptr)->GetOptionInt() == 1 ? 0 : 1;
  ASSERT_TRUE(fClient
                  .Set(fDocOptions, codes::kProfilePolicy,
                       E(wanted == 1 ? codes::kWorkingProfilePolicy : codes::kEmbeddedProfilePolicy))
                  .ok());
  EXPECT_EQ(OptionsOf(nullptr)->GetOptionInt(), wanted);
  EXPECT_EQ(OptionsOf(DocDB())->GetOptionInt(), docPolicy);
  EXPECT_EQ(fClient.Get(fDocOptions, codes::kProfilePolicy).value,
            E(docPolicy == 1 ? codes::kWorkingProfilePolicy : codes::kEmbeddedProfilePolicy));
  EXPECT_EQ(fClient.Set(fDocOptions, codes::kProfilePolicy, ScriptData::String(QRString("pdPF"))).code,
            kInvalidScriptValueError);
}

// The switches: preflight off and on for a document, its pasteboard and non-printing choices, the
// session's embedding; embedding is refused on a document's options; a value that is no boolean is
// refused.
TEST_F(PreflightOptionsScriptProviderTest, TheSwitchesReadAndSetThroughTheFacade) {
  ASSERT_TRUE(fClient.Set(fDocOptions, codes::kPreflightOff, ScriptData::Boolean(true)).ok());
  EXPECT_FALSE(TheFacade()->IsDocPreflightOn(DocDB()));
  EXPECT_TRUE(TheFacade()->IsDocPreflightOn(nullptr));
  EXPECT_EQ(fClient.Get(fDocOptions, codes::kPreflightOff).value, ScriptData::Boolean(true));
  ASSERT_TRUE(fClient.Set(fDocOptions, codes::kPreflightOff, ScriptData::Boolean(false)).ok());
  EXPECT_TRUE(TheFacade()->IsDocPreflightOn(DocDB()));
  for (ScriptID code : {codes::kPasteboard, codes::kNonPrinting}) {
    ASSERT_TRUE(fClient.Set(fDocOptions, code, ScriptData::Boolean(true)).ok());
    EXPECT_EQ(fClient.Get(fDocOptions, code).value, ScriptData::Boolean(true));
    EXPECT_EQ(fClient.Get(fAppOptions, code).value, ScriptData::Boolean(false));
    EXPECT_EQ(fClient.Set(fDocOptions, code, ScriptData::String(QRString("yes"))).code,
              kInvalidScriptValueError);
  }
  EXPECT_TRUE(OptionsOf(DocDB())->GetOptionPB());
  const bool embed = TheFacade()->GetSessionOptionEm() == kFalse;
  ASSERT_TRUE(fClient.Set(fAppOptions, codes::kEmbedInNewDocuments, ScriptData::Boolean(embed)).ok());
  EXPECT_EQ(TheFacade()->GetSessionOptionEm() != kFalse, embed);
  EXPECT_EQ(fClient.Get(fDocOptions, codes::kEmbedInNewDocuments).code, kInvalidScriptObjectError);
}

// The book options: documents, profile, policy, layers (a stored mode outside the codes reads as
// enumeration 0), pasteboard and non-printing; "preflight off" is not theirs, embedding refused.
TEST_F(PreflightOptionsScriptProviderTest, BookOptionsAreTheBooks) {
  IBookContent* book = OpenBook({"chapter-1.qdoc"});
  ASSERT_TRUE(book);
  InterfacePtr<IScript> options = ObjectOf(fClient.Get(ScriptOf(book), codes::kBookPreflightOptions));
  ASSERT_TRUE(options);
  EXPECT_EQ(options->GetObjectType(ScriptInfo()), codes::kBookOptionsType);
  auto stored = [&] {
    return InterfacePtr<IPreflightBookOptions>(Hub()->QueryBookOptions(::GetDataBase(book)));
  };

  // A book that was never preflighted has no options yet: booleans read false, sets change nothing.
  ASSERT_FALSE(stored());
  EXPECT_EQ(fClient.Get(options, codes::kPasteboard).value, ScriptData::Boolean(false));
  EXPECT_EQ(fClient.Set(options, codes::kPasteboard, ScriptData::Boolean(true)).code, kSuccess);
  InterfacePtr<IPreflightBookOptions> defaults(Hub()->CreateBookOptionsCopy(nullptr));
  InterfacePtr<IPreflightBookData> data(
      BookUtils()->RunBookPreflight(book, Contents(book), defaults, nullptr));
  ASSERT_TRUE(stored());
  EXPECT_FALSE(stored()->GetFlagB());

  ASSERT_TRUE(fClient.Set(options, codes::kLayers, E(codes::kVisiblePrintableLayers)).ok());
  EXPECT_EQ(stored()->GetModeA(), 2);
  InterfacePtr<IPreflightBookOptions> odd(Hub()->CreateBookOptionsCopy(stored()));
  odd->SetModeA(7);
  ASSERT_EQ(Hub()->SetBookOptions(::GetDataBase(book), odd), kSuccess);
  EXPECT_EQ(fClient.Get(options, codes::kLayers).value, E(ScriptID()));

  ASSERT_TRUE(fClient.Set(options, codes::kScope, E(codes::kSelectedDocuments)).ok());
  EXPECT_FALSE(stored()->GetFlagA());
  EXPECT_EQ(fClient.Get(options, codes::kScope).value, E(codes::kSelectedDocuments));
  EXPECT_EQ(fClient.Set(options, codes::kScope, E(codes::kAllPages)).code, kInvalidScriptValueError);

  // The book keeps the name as given, even when no profile has it.
  ASSERT_TRUE(fClient.Set(options, codes::kWorkingProfile, ScriptData::String(QRString("Nobody's"))).ok());
  EXPECT_EQ(stored()->GetProfileName().GetUTF8String(), "Nobody's");
  ASSERT_TRUE(fClient.Set(options, codes::kProfilePolicy, E(codes::kEmbeddedProfilePolicy)).ok());
  EXPECT_EQ(stored()->GetModeB(), 0);
  ASSERT_TRUE(fClient.Set(options, codes::kPasteboard, ScriptData::Boolean(true)).ok());
  ASSERT_TRUE(fClient.Set(options, codes::kNonPrinting, ScriptData::Boolean(true)).ok());
  EXPECT_TRUE(stored()->GetFlagB());
  EXPECT_TRUE(stored()->GetFlagC());

  EXPECT_EQ(fClient.Get(options, codes::kPreflightOff).code, kScriptPropertyNotFoundError);
  EXPECT_EQ(fClient.Set(options, codes::kPreflightOff, ScriptData::Boolean(true)).code,
            kScriptPropertyNotFoundError);
  EXPECT_EQ(fClient.Get(options, codes::kEmbedInNewDocuments).code, kInvalidScriptObjectError);
}

// The preference objects cannot be replaced, and reach their parent's options each time they are asked.
TEST_F(PreflightOptionsScriptProviderTest, PreferenceObjectsAreReadOnly) {
  EXPECT_EQ(fClient.Set(ScriptOf(fDocument), codes::kPreflightOptions, ScriptData::Int32(1)).code,
            kReadOnlyScriptPropertyError);
  InterfacePtr<IScript> parent(static_cast<IScript*>(fDocOptions->QueryParent(kScriptIID, ScriptInfo())));
  EXPECT_EQ(GetBossOf(parent.get()), GetBossOf(fDocument.get()));
  EXPECT_EQ(fDocOptions->GetDataBase(ScriptInfo()), DocDB());
}

}  // namespace
}  // namespace scriptingtest
