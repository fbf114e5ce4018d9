// Profile scripting: a profile's name and description, and the methods that create, delete,
// duplicate, embed, unembed, load, save and update profiles, with the error codes of each refusal.
#include "ScriptingTestSupport.h"
#include "plugin/PreflightErrors.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"

namespace scriptingtest {
namespace {

using PreflightProfileScriptingTest = ProfileScriptingTest;

// Drives profiles through the script client as a script would, and checks the error code of a
// refused call and often the state it leaves behind. Profiles made by NewProfile or by the create
// method live in the session; embedding gives a document its own copy, and loading adds to the
// session whatever the target was. The default profile serves as the counterexample in each test,
// since renaming, editing, deleting, embedding, saving and updating it are all refused, with codes
// that differ by operation.
TEST_F(PreflightProfileScriptingTest, RenamingChecksTheNameInOrder) {
  // Each bad name gets its own code and changes nothing; a good one renames through the facade.
  InterfacePtr<IScript> profile = NewProfile("Print");
  // A second profile is needed so that "Web" is a name in use by another profile.
  NewProfile("Web");
  struct Case {
    ScriptData value;
    ErrorCode expected;
  };
  // Three blanks count as invalid, not as empty. "kDefaultProfileName" is in use because the
  // default profile is stored under that key, while its shown text "[Basic] (working)" fails on
  // the opening bracket.
  const Case cases[] = {
      {ScriptData::String(QRString("")), kPreflightProfileNameEmptyError},
      {ScriptData::String(QRString("Web")), kPreflightProfileNameInUseError},
      {ScriptData::String(QRString("Print")), kPreflightProfileNameInUseError},  // its own name too
      {ScriptData::String(QRString("[Mine")), kPreflightProfileNameInvalidError},
      {ScriptData::String(QRString("Mine]")), kPreflightProfileNameInvalidError},
      {ScriptData::String(QRString("   ")), kPreflightProfileNameInvalidError},
      {ScriptData::String(QRString("kDefaultProfileName")), kPreflightProfileNameInUseError},
      {ScriptData::String(QRString("[Basic] (working)")), kPreflightProfileNameInvalidError},
      {ScriptData::Int32(7), kInvalidScriptValueError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fClient.Set(profile, codes::kName, c.value).code, c.expected)
        << c.value.GetQRString().GetUTF8String();
    // Read after each case, so a refused name that was stored all the same is caught at the case
    // that caused it.
    EXPECT_EQ(Text(fClient.Get(profile, codes::kName)), "Print");
  }
  // Two closing brackets, the last at the end: the first is not the last character.
  EXPECT_TRUE(fClient.Set(profile, codes::kName, ScriptData::String(QRString("a]b]"))).ok());
  EXPECT_EQ(Text(fClient.Get(profile, codes::kName)), "a]b]");
  InterfacePtr<IScript> basic = DefaultProfile();
  EXPECT_EQ(fClient.Set(basic, codes::kName, ScriptData::String(QRString("X"))).code,
            kPreflightDefaultProfileRenameError);
  // Reading the name gives the shown text, although lookups by name know this profile by its key.
  EXPECT_EQ(Text(fClient.Get(basic, codes::kName)), "[Basic] (working)");
}

TEST_F(PreflightProfileScriptingTest, ADescriptionThatIsNoStringChangesNothing) {
  // Reading a value that is not a string as an empty text would wipe the description: it is refused.
  InterfacePtr<IScript> profile = NewProfile("Print");
  EXPECT_EQ(fClient.Set(profile, codes::kDescription, ScriptData::Int32(3)).code, kInvalidScriptValueError);
  EXPECT_EQ(fClient.Set(profile, codes::kDescription, ScriptData::Boolean(true)).code,
            kInvalidScriptValueError);
  // Checked after both refusals, so neither the number nor the boolean may have replaced the text
  // that NewProfile gave.
  EXPECT_EQ(Text(fClient.Get(profile, codes::kDescription)), "about Print");
  EXPECT_TRUE(fClient.Set(profile, codes::kDescription, ScriptData::String(QRString("new"))).ok());
  EXPECT_EQ(Text(fClient.Get(profile, codes::kDescription)), "new");
  EXPECT_EQ(fClient.Set(DefaultProfile(), codes::kDescription, ScriptData::String(QRString("x"))).code,
            kPreflightDefaultProfileLockedError);
}

TEST_F(PreflightProfileScriptingTest, CreateDeleteAndDuplicate) {
  // The session already holds the default profile, so the counts below are relative to this one.
  const int32 before = SessionProfiles()->GetProfileCount();
  const ScriptResult a = fClient.Create(App(), codes::kProfileType);
  const ScriptResult b = fClient.Create(App(), codes::kProfileType);
  ASSERT_TRUE(a.ok() && b.ok()) << a.message << b.message;
  EXPECT_EQ(Text(fClient.Get(ObjectOf(a), codes::kName)), "Profile");
  // No name is passed to create. The first profile gets the plain "Profile" and the second the
  // first free number, the same pattern an import follows.
  EXPECT_EQ(Text(fClient.Get(ObjectOf(b), codes::kName)), "Profile 1");
  EXPECT_EQ(SessionProfiles()->GetProfileCount(), before + 2);
  const ScriptResult copy = fClient.Call(ObjectOf(a), codes::kDuplicate);
  ASSERT_TRUE(copy.ok()) << copy.message;
  EXPECT_EQ(ObjectOf(copy)->GetDataBase(ScriptInfo()), SessionDataBase());
  EXPECT_TRUE(fClient.Call(ObjectOf(copy), ScriptCodes::kDeleteMethod).ok());
  // Two were created, the duplicate made it three and its deletion brings it back to two above the
  // start.
  EXPECT_EQ(SessionProfiles()->GetProfileCount(), before + 2);
  EXPECT_EQ(fClient.Call(DefaultProfile(), ScriptCodes::kDeleteMethod).code,
            kPreflightDefaultProfileDeleteError);
  // A document takes profiles only while an interchange read runs.
  InterfacePtr<IDocument> document = OpenDocument(Chapter(1));
  EXPECT_EQ(fClient.Create(ScriptOf(document), codes::kProfileType).code, kInvalidScriptObjectError);
}

TEST_F(PreflightProfileScriptingTest, EmbedAndUnembedOnADocument) {
  InterfacePtr<IScript> profile = NewProfile("Print");
  InterfacePtr<IDocument> document = OpenDocument(Chapter(1));
  InterfacePtr<IScript> doc = ScriptOf(document);
  IDataBase* db = ::GetDataBase(document.get());
  // The default profile is passed as an object here, so it is found and then refused for what it
  // is. The next call passes its text and fails earlier, because no profile is found.
  EXPECT_EQ(
      fClient.Call(doc, codes::kEmbedProfile, {{codes::kUsing, ScriptData::Object(DefaultProfile().get())}})
          .code,
      kPreflightDefaultProfileEmbedError);
  // The default profile's text is no stored name: no profile.
  EXPECT_EQ(fClient
                .Call(doc, codes::kEmbedProfile,
                      {{codes::kUsing, ScriptData::String(QRString("[Basic] (working)"))}})
                .code,
            kInvalidScriptValueError);
  // A missing profile gets the code of a wrong value. Saving without a file, by contrast, answers
  // kMissingScriptParameterError.
  EXPECT_EQ(fClient.Call(doc, codes::kEmbedProfile).code, kInvalidScriptValueError);
  const ScriptResult embedded =
      fClient.Call(doc, codes::kEmbedProfile, {{codes::kUsing, ScriptData::String(QRString("Print"))}});
  ASSERT_TRUE(embedded.ok()) << embedded.message;
  EXPECT_EQ(ObjectOf(embedded)->GetDataBase(ScriptInfo()), db);
  EXPECT_EQ(fClient.Count(doc, codes::kProfileType).value, ScriptData::Int32(1));
  // Embedding is a method of the document. Asked of a profile, it is answered as a name the
  // profile does not have.
  EXPECT_EQ(fClient.Call(profile, codes::kEmbedProfile).code, kScriptPropertyNotFoundError);
  // Unembedding takes no parameter, and the count below shows that the document's list is empty
  // afterwards.
  EXPECT_TRUE(fClient.Call(doc, codes::kUnembedProfile).ok());
  EXPECT_EQ(fClient.Count(doc, codes::kProfileType).value, ScriptData::Int32(0));
}

TEST_F(PreflightProfileScriptingTest, SaveLoadAndUpdate) {
  InterfacePtr<IScript> profile = NewProfile("Print");
  const fs::path file = fDir / "print.qpf";
  EXPECT_EQ(fClient.Call(profile, codes::kSaveProfile).code, kMissingScriptParameterError);
  // Saving the default profile is refused for the object itself, even though a file is given. The
  // facade's ExportProfile, used in the file tests, does accept that profile.
  EXPECT_EQ(
      fClient.Call(DefaultProfile(), codes::kSaveProfile, {{codes::kFile, ScriptData::File(QLFile(file))}})
          .code,
      kInvalidScriptObjectError);
  ASSERT_TRUE(
      fClient.Call(profile, codes::kSaveProfile, {{codes::kFile, ScriptData::File(QLFile(file))}}).ok());
  ASSERT_TRUE(fs::exists(file));
  // Loaded into the application's list under a free name, from a document target too.
  InterfacePtr<IDocument> document = OpenDocument(Chapter(1));
  // "Print" is still in the session when the file is loaded, so the loaded profile becomes "Print
  // 1". Its database is checked because the call went to a document, whose own list must not be
  // the one that grows.
  const ScriptResult loaded =
      fClient.Call(ScriptOf(document), codes::kLoadProfile, {{codes::kFile, ScriptData::File(QLFile(file))}});
  ASSERT_TRUE(loaded.ok()) << loaded.message;
  ASSERT_TRUE(ObjectOf(loaded));
  EXPECT_EQ(ObjectOf(loaded)->GetDataBase(ScriptInfo()), SessionDataBase());
  EXPECT_EQ(Text(fClient.Get(ObjectOf(loaded), codes::kName)), "Print 1");
  EXPECT_EQ(
      fClient.Call(App(), codes::kLoadProfile, {{codes::kFile, ScriptData::File(QLFile(fDir / "none.qpf"))}})
          .code,
      kPreflightProfileImportError);
  // Update from another profile: the target takes its content; the default profile is locked.
  InterfacePtr<IScript> other = NewProfile("Other");
  EXPECT_EQ(
      fClient
          .Call(DefaultProfile(), codes::kUpdateProfile, {{codes::kUsing, ScriptData::Object(other.get())}})
          .code,
      kPreflightDefaultProfileLockedError);
  // An unknown name is a wrong value, as it is when embedding. This runs before the successful
  // update, while the target still has its own content.
  EXPECT_EQ(
      fClient.Call(profile, codes::kUpdateProfile, {{codes::kUsing, ScriptData::String(QRString("nobody"))}})
          .code,
      kInvalidScriptValueError);
  EXPECT_TRUE(
      fClient.Call(profile, codes::kUpdateProfile, {{codes::kUsing, ScriptData::Object(other.get())}}).ok());
  // NewProfile derives the description from the name, so "about Other" can have come from the
  // other profile alone.
  EXPECT_EQ(Text(fClient.Get(profile, codes::kDescription)), "about Other");
}

}  // namespace
}  // namespace scriptingtest
