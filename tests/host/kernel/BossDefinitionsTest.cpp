// Boss definitions read from resource files: the bosses they produce, and the refusal of broken
// files with a message naming the file, the class and the fault, nothing of the file applied.
#include <gmock/gmock.h>

#include "KernelTestSupport.h"
#include "host/HostIDs.h"
#include "host/Session.h"

namespace kerneltest {
namespace {

// Definition sets are read from fixture files and applied to a session, and the outcome is checked
// through the class tables and through objects created from the classes. Reading and applying are
// separate steps, each with its own Status: a file can read well and still be refused when
// applied, as good-then-bad.json is. The test implementations have to be registered first, because
// a class naming an unregistered implementation is refused. Messages are compared to the letter,
// so rewording one means changing the table too.
const std::string kFixtures = std::string(QUILL_TEST_DIR) + "/fixtures";

class BossDefinitionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // working session.
    ASSERT_TRUE(session.status().ok()) << session.status().message;
    ASSERT_TRUE(hostkernel::ApplyDefinitions(TestImplementations()).ok());
  }

  // A plain member: gtest builds a new fixture for each test, so each one starts its own session
  // and SetUp applies the implementations again.
  hostkernel::ScopedSession session;
};

TEST_F(BossDefinitionsTest, AFolderOfFilesDefinesClassesWithInheritanceAndAddIns) {
  // The child inherits the base's value, replaces its tag in place and adds its own interfaces; the
  // session gets the add-in; files refer to each other by class name.
  std::vector<hostkernel::DefinitionSet> sets;
  ASSERT_TRUE(hostkernel::ReadBossDefinitionsFolder(kFixtures + "/good/bosses", &sets).ok());
  ASSERT_EQ(sets.size(), 2u);
  // Both sets go in with one call, so that a class named in one file can be found in the other.
  hostkernel::Status applied = hostkernel::ApplyDefinitions(std::move(sets));
  ASSERT_TRUE(applied.ok()) << applied.message;

  EXPECT_EQ(hostkernel::GetClassName(ClassID{9070402}), "kChildBoss");
  const std::vector<hostkernel::InterfaceEntry> child = {
      {IID{9070001}, ImplementationID{9070101}},
      {IID{9070003}, ImplementationID{9070104}},
      {IID{9070002}, ImplementationID{9070102}},
      {IID{9070009}, ImplementationID{9070105}},
  };
  // The order counts in this comparison. Inherited entries keep the parent's places, so 9070003
  // stays second while its implementation changes from 9070103 to 9070104, and the child's own
  // 9070002 and 9070009 follow.
  EXPECT_EQ(hostkernel::GetClassInterfaces(ClassID{9070402}), child);
  const std::vector<hostkernel::InterfaceEntry> base = {
      {IID{9070001}, ImplementationID{9070101}},
      {IID{9070003}, ImplementationID{9070103}},
  };
  // The base must still hold 9070103; a replacement that wrote through to the parent would show
  // here.
  EXPECT_EQ(hostkernel::GetClassInterfaces(ClassID{9070401}), base);

  InterfacePtr<ITestTag> childTag(
      static_cast<ITestTag*>(CreateObject(ClassID{9070402}, ITestTag::kDefaultIID)));
  InterfacePtr<ITestTag> baseTag(
      static_cast<ITestTag*>(CreateObject(ClassID{9070401}, ITestTag::kDefaultIID)));
  ASSERT_TRUE(childTag && baseTag);
  EXPECT_EQ(childTag->Tag(), 2);
  EXPECT_EQ(baseTag->Tag(), 1);
  // Built from the tag pointer, so this asks the same object for another of its interfaces.
  InterfacePtr<ITestTwice> twice(childTag.get());
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->Twice(), 42);

  InterfacePtr<ITestTwice> onSession(GetExecutionContextSession(), ITestTwice::kDefaultIID);
  EXPECT_TRUE(onSession);

  std::vector<hostkernel::ImplementationInfo> impls = hostkernel::ListImplementations();
  auto value = std::find_if(impls.begin(), impls.end(), [](const auto& i) { return i.id == kTestValueImpl; });
  // Checked before the iterator is used below, since find_if gives the end when no id matches.
  ASSERT_NE(value, impls.end());
  EXPECT_EQ(value->name, "kTestValueImpl");
}

// The file name is relative to the broken folder. The path before the fault depends on where the
// tests are kept, so the test adds it itself.
struct BrokenCase {
  const char* file;
  const char* fault;  // what follows "<file>: "
};

// A fault starting with classes[0] is located by its position in the JSON, with the class's id and
// name in brackets once they could be read; id-as-text.json has no usable id and gives the
// position alone. The tail of the malformed.json row is the JSON library's own wording, so another
// version of that library may change it.
const BrokenCase kBrokenCases[] = {
    {"malformed.json",
     "malformed JSON: [json.exception.parse_error.101] parse error at line 2, column 41: syntax error while "
     "parsing object key - unexpected ','; expected string literal"},
    {"not-an-object.json", "the file: must hold one JSON object"},
    {"unknown-implementation.json",
     "class 9070400 \"kBrokenBoss\": interface 9070003 names unknown implementation 9070999 (registered by "
     "no plug-in and not by the host)"},
    {"unknown-parent.json", "class 9070400 \"kBrokenBoss\": unknown parent class \"kNoSuchBoss\""},
    {"class-twice.json",
     "class 9070400 \"kOtherBoss\": already defined earlier in this file, as \"kBrokenBoss\""},
    {"host-class-again.json",
     "class 2 \"kMySessionBoss\": already defined in host area kernel, as \"kSessionBoss\""},
    {"name-taken.json", "class 9070400 \"kWorkspaceBoss\": the name is already taken by class 3"},
    {"interface-twice.json", "class 9070400 \"kBrokenBoss\": interface 9070001 is listed twice"},
    {"boss-info-interface.json",
     "class 9070400 \"kBrokenBoss\": interface 1 is the host's boss information, which every boss has "
     "already"},
    {"parent-loop.json", "class 9070400 \"kBrokenBoss\": its parent chain loops back to class 9070400"},
    {"addin-unknown-class.json", "add-in to class 79999: unknown class"},
    {"addin-interface-present.json",
     "add-in to class 2 \"kSessionBoss\": interface 70143 is already on the class"},
    {"unknown-key.json", "classes[0] (class 9070400 \"kBrokenBoss\"): unknown key \"interface\""},
    {"id-as-text.json", "classes[0]: \"id\" must be a whole number from 1 to 4294967295"},
    {"negative-implementation.json",
     "classes[0] (class 9070400 \"kBrokenBoss\").interfaces[0]: \"impl\" must be a whole number from 1 to "
     "4294967295"},
    {"missing-interfaces.json", "classes[0] (class 9070400 \"kBrokenBoss\"): \"interfaces\" is missing"},
    {"unknown-implementation-name.json",
     "implementation name 9070998 \"kGoneImpl\": no plug-in and not the host registered implementation "
     "9070998"},
    {"good-then-bad.json",
     "class 9070400 \"kBrokenBoss\": interface 9070001 names unknown implementation 9070999 (registered by "
     "no plug-in and not by the host)"},
};

TEST_F(BossDefinitionsTest, BrokenFilesAreRefusedWithTheirMessage) {
  // Each broken fixture gives its own message, and no class of it is defined afterwards.
  for (const BrokenCase& c : kBrokenCases) {
    // Adds the fixture's name to any failure in this round, which the shared checks below would
    // not tell by themselves.
    SCOPED_TRACE(c.file);
    const std::string path = kFixtures + "/broken/" + c.file;
    hostkernel::DefinitionSet set;
    hostkernel::Status s = hostkernel::ReadBossDefinitionsFile(path, &set);
    // Applied only when reading succeeded, so s holds the first refusal, whichever step it came
    // from.
    if (s.ok()) s = hostkernel::ApplyDefinitions(std::move(set));
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.message, path + ": " + c.fault);
    // The rows share one session and many reuse this id, so a class left behind would also spoil
    // later rows with an "already defined" message.
    EXPECT_FALSE(hostkernel::IsClassDefined(ClassID{9070400}));
  }
}

TEST_F(BossDefinitionsTest, NothingOfARefusedFileIsApplied) {
  // The sound class and the add-in before the fault are not applied either.
  const std::vector<hostkernel::InterfaceEntry> utilsBefore = hostkernel::GetClassInterfaces(kUtilsBoss);
  hostkernel::DefinitionSet set;
  // Reading has to succeed, or the refusal on the next line would say nothing about applying.
  ASSERT_TRUE(hostkernel::ReadBossDefinitionsFile(kFixtures + "/broken/good-then-bad.json", &set).ok());
  EXPECT_FALSE(hostkernel::ApplyDefinitions(std::move(set)).ok());
  EXPECT_FALSE(hostkernel::IsClassDefined(ClassID{9070410}));
  // The add-in would have put this interface on the utilities boss; the unchanged list below
  // confirms that nothing else was added either.
  EXPECT_EQ(UtilsBoss::QueryUtils(ITestValue::kDefaultIID), nullptr);
  EXPECT_EQ(hostkernel::GetClassInterfaces(kUtilsBoss), utilsBefore);
}

TEST_F(BossDefinitionsTest, AMissingFileIsNamed) {
  // A file that cannot be opened is an error naming it.
  hostkernel::DefinitionSet set;
  hostkernel::Status s = hostkernel::ReadBossDefinitionsFile(kFixtures + "/none.json", &set);
  // The table of broken files compares messages alone; here the code is checked as well, which
  // marks a failed read.
  EXPECT_EQ(s.code, kFileReadError);
  EXPECT_EQ(s.message, kFixtures + "/none.json: cannot read the boss definitions: no such file");
}

}  // namespace
}  // namespace kerneltest
