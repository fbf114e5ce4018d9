// The package tests' session.
#include "PackageTestSession.h"

#include "document/DocumentFile.h"
#include "document/DocumentModel.h"
#include "host/StringTable.h"
#include "plugin/MirexClientPlugIn.h"
#include "plugin/PreflightGlobals.h"
#include "plugin/PreflightIDs.h"

namespace packagetest {

// Brings up a host session for each test and closes its documents afterwards. The session member
// is built with startup left open, so SetUp can register implementations and apply class
// definitions before it finishes startup and loads the strings. Open and Build then hand out plain
// document pointers whose holders sit in fDocuments, so a test may use them only until TearDown.
std::filesystem::path FixturePath(const std::string& name) {
  return std::filesystem::path(QUILL_TEST_DIR) / "fixtures" / name;
}
std::filesystem::path ExamplePath(const std::string& name) {
  return std::filesystem::path(QUILL_SOURCE_DIR) / "examples" / name;
}

void PackageTest::SetUp() {
  ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
  PluginID id = kVeluPluginID;
  ThePlugIn().RegisterImplementations(id);
  std::vector<hostkernel::DefinitionSet> sets;
  hostkernel::DefinitionSet package;
  hostkernel::Status s = hostkernel::ReadBossDefinitionsFile(
      std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "bosses" / "package.json", &package);
  ASSERT_TRUE(s.ok()) << s.message;
  sets.push_back(std::move(package));
  hostkernel::DefinitionSet test;
  test.source = "package test classes";
  AddTestDefinitions(test);
  // A fixture that adds nothing leaves all three lists empty; its set then carries only the source
  // label and is left out.
  if (!test.classes.empty() || !test.addIns.empty() || !test.implementations.empty())
    sets.push_back(std::move(test));
  s = hostkernel::ApplyDefinitions(std::move(sets));
  ASSERT_TRUE(s.ok()) << s.message;
  s = hostkernel::FinishStartup();
  ASSERT_TRUE(s.ok()) << s.message;
  std::string error;
  ASSERT_EQ(StringTable::LoadFolder(std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "strings", &error,
                                    "en"),
            kSuccess)
      << error;
}

void PackageTest::TearDown() {
  // The fixture's holders go first, so none of them outlives the closing of the documents below.
  fDocuments.clear();
  hostdoc::CloseAllDocuments();
}

IDocument* PackageTest::Open(const std::filesystem::path& file) {
  IDocument* raw = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kNormal, &raw);
  EXPECT_TRUE(st.ok()) << file << ": " << st.message;
  // EXPECT_TRUE records the failure but does not leave the function, so this return keeps a null
  // document out of fDocuments.
  if (!st.ok()) return nullptr;
  fDocuments.emplace_back(raw);
  return raw;
}

IDocument* PackageTest::Build(const std::string& qdocText, const std::string& name) {
  qdoc::DocumentFile file;
  qdoc::ParseResult parsed = qdoc::ParseDocumentFile(qdocText, &file);
  EXPECT_TRUE(parsed.ok) << parsed.message;
  if (!parsed.ok) return nullptr;
  // Set after parsing, so the caller's name replaces whatever the parse left there.
  file.name = name;
  IDocument* raw = nullptr;
  hostdoc::DocStatus st = hostdoc::NewDocument(&file, &raw);
  EXPECT_TRUE(st.ok()) << st.message;
  if (!st.ok()) return nullptr;
  fDocuments.emplace_back(raw);
  return raw;
}

}  // namespace packagetest
