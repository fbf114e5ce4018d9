// Profiles as elements of the application (the session's list) and of documents (their own list),
// and their script objects stored with them.
#include "ScriptingTestSupport.h"
#include "rules/IPreflightProfile.h"

namespace scriptingtest {
namespace {

using PreflightProfileScriptProviderTest = ScriptingTest;

// Asks the script client for profiles by count, index, name and position, and checks the answers
// against the profile managers and databases behind them. The first test uses the session's list
// with the application as parent. The second embeds a profile in an opened document and finds it
// again from the document's script object. Comparing bosses shows that a script object and a
// profile interface belong to one object, not to two with equal content.
TEST_F(PreflightProfileScriptProviderTest, TheApplicationListsTheSessionsProfiles) {
  InterfacePtr<IPreflightProfileManager> profiles = SessionProfiles();
  const int32 count = profiles->GetProfileCount();
  ASSERT_GT(count, 0);
  EXPECT_EQ(fClient.Count(App(), codes::kProfileType).value, ScriptData::Int32(count));
  const ScriptResult first = fClient.Nth(App(), codes::kProfileType, 0);
  ASSERT_TRUE(first.ok()) << first.message;
  InterfacePtr<IPreflightProfile> profile(profiles->QueryNthProfile(0));
  EXPECT_EQ(GetBossOf(ObjectOf(first).get()), GetBossOf(profile.get()));
  EXPECT_EQ(ObjectOf(first)->GetDataBase(ScriptInfo()), SessionDataBase());
  // Indexes start at 0, so the count itself is the first index past the end.
  EXPECT_EQ(fClient.Nth(App(), codes::kProfileType, count).code, kScriptObjectNotFoundError);
  EXPECT_EQ(fClient.All(App(), codes::kProfileType).value.GetList().size(), size_t(count));
  // By the stored name only: the default profile by its key, not by its text.
  EXPECT_TRUE(
      fClient.ByName(App(), codes::kProfileType, ScriptData::String(QRString("kDefaultProfileName"))).ok());
  EXPECT_EQ(
      fClient.ByName(App(), codes::kProfileType, ScriptData::String(QRString("[Basic] (working)"))).code,
      kScriptObjectNotFoundError);
  // A name given as a number is refused as a wrong value. It is neither taken as an index nor
  // reported as a profile that was not found.
  EXPECT_EQ(fClient.ByName(App(), codes::kProfileType, ScriptData::Int32(1)).code, kInvalidScriptValueError);
  EXPECT_EQ(fClient.IndexOf(ObjectOf(first)).value, ScriptData::Int32(0));
}

TEST_F(PreflightProfileScriptProviderTest, ADocumentListsItsOwnProfiles) {
  InterfacePtr<IDocument> document = OpenDocument(Chapter(1));
  IDataBase* db = ::GetDataBase(document.get());
  UID embedded;
  // The facade accepts the default profile here, while the script method that embeds refuses it
  // with kPreflightDefaultProfileEmbedError.
  ASSERT_EQ(TheFacade()->EmbedProfile(db, SessionProfile(QRString("kDefaultProfileName")), &embedded),
            kSuccess);
  InterfacePtr<IScript> doc = ScriptOf(document);
  // One profile, although the session has its own list: the document counts just what was embedded
  // in it.
  EXPECT_EQ(fClient.Count(doc, codes::kProfileType).value, ScriptData::Int32(1));
  InterfacePtr<IScript> profile = ObjectOf(fClient.Nth(doc, codes::kProfileType, 0));
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->GetDataBase(ScriptInfo()), db);
  EXPECT_EQ(::GetUID(profile.get()), embedded);
  // The parent has to lead back to this document and not to the application, which also lists
  // profiles.
  InterfacePtr<IScript> parent(static_cast<IScript*>(profile->QueryParent(kScriptIID, ScriptInfo())));
  EXPECT_EQ(GetBossOf(parent.get()), GetBossOf(document.get()));
}

}  // namespace
}  // namespace scriptingtest
