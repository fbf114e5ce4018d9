// The report tests' session and helpers.
#include "ReportTestSession.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "document/DocumentModel.h"
#include "host/StringTable.h"
#include "plugin/MirexClientPlugIn.h"
#include "plugin/PreflightGlobals.h"
#include "plugin/PreflightIDs.h"

namespace reportstest {

namespace fs = std::filesystem;

// Builds the environment a report test runs in and reduces report output to lines that compare
// with a golden file. SetUp registers implementations, applies class definitions, finishes startup
// and loads strings, in that order. A test can then open documents through Open, write below
// TempFolder, and pass the bytes through ReadBytes, SplitCrLfLines and Masked to match
// GoldenLines. TearDown drops the fixture's document pointers before it closes the documents and
// removes the folder.
fs::path FixturePath(const std::string& name) { return fs::path(QUILL_TEST_DIR) / "fixtures" / name; }
fs::path ExamplePath(const std::string& name) { return fs::path(QUILL_SOURCE_DIR) / "examples" / name; }
fs::path GoldenPath(const std::string& name) { return fs::path(QUILL_TEST_DIR) / "golden" / name; }

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> SplitCrLfLines(const std::string& bytes) {
  EXPECT_FALSE(bytes.rfind("\xEF\xBB\xBF", 0) == 0) << "a byte-order mark";
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t lf = bytes.find('\n', at);
    if (lf == std::string::npos || lf == at || bytes[lf - 1] != '\r') {
      ADD_FAILURE() << "line " << lines.size() + 1 << " does not end with CR LF";
      return lines;
    }
    lines.push_back(bytes.substr(at, lf - 1 - at));
    at = lf + 1;
  }
  return lines;
}

std::vector<std::string> Masked(std::vector<std::string> lines) {
  // Labels are listed in marker form and in English form, so the same masking serves reports
  // written with either string table.
  static const char* kDateLabels[] = {
      "[VuPackageDate]",      "[VuCreationDate]",    "[VuModDate]",     "[VuLinkUpdated]",
      "[VuFileLastModified]", "Package Date: ",      "Creation Date: ", "Modification Date: ",
      "Link Updated: ",       "File Last Modified: "};
  const std::string src = QUILL_SOURCE_DIR;
  static const std::regex kSize(R"((\[VuFileSize\]|Size: )[0-9]+K)");
  for (std::string& line : lines) {
    line = std::regex_replace(line, kSize, "$1<size>K");
    // The match stops after the folder name and starts after the last space before it: "Path:
    // /tmp/reports-test-12-Name/r.txt" becomes "Path: <tmp>/r.txt". It runs before the source
    // folder is replaced, so a temporary folder inside the source tree is still recognised.
    static const std::regex kTemp(R"([^ ]*/reports-test-[0-9]+-[A-Za-z0-9_]+)");
    line = std::regex_replace(line, kTemp, "<tmp>");
    // Anchored to a whole numbered line: "3. Face.ttf; 120K" becomes "3. Face.ttf; <size>K".
    static const std::regex kRecordedSize(R"(^([0-9]+\. [^;]*; )[0-9]+K$)");
    line = std::regex_replace(line, kRecordedSize, "$1<size>K");
    for (size_t at; (at = line.find(src)) != std::string::npos;) line.replace(at, src.size(), "<src>");
    for (const char* label : kDateLabels) {
      const std::string l = label;
      if (line.rfind(l, 0) != 0) continue;
      const std::string value = line.substr(l.size());
      if (!value.empty() && value != "[VuNotAvail]" && value != "N/A") line = l + "<date>";
    }
  }
  return lines;
}

std::vector<std::string> GoldenLines(const std::string& name) {
  std::ifstream in(GoldenPath(name));
  EXPECT_TRUE(in) << GoldenPath(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A failed ASSERT here skips the test body, but TearDown still runs, so TearDown has to cope with
// a half-built session.
void ReportTest::SetUp() {
  ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
  PluginID id = kVeluPluginID;
  ThePlugIn().RegisterImplementations(id);
  std::vector<hostkernel::DefinitionSet> sets;
  for (const char* file : {"package.json", "package-script.json", "reports.json"}) {
    hostkernel::DefinitionSet set;
    hostkernel::Status s =
        hostkernel::ReadBossDefinitionsFile(fs::path(QUILL_SOURCE_DIR) / "resources" / "bosses" / file, &set);
    ASSERT_TRUE(s.ok()) << s.message;
    sets.push_back(std::move(set));
  }
  hostkernel::DefinitionSet test;
  test.source = "report test classes";
  AddTestDefinitions(test);
  if (!test.classes.empty() || !test.addIns.empty() || !test.implementations.empty())
    sets.push_back(std::move(test));
  hostkernel::Status s = hostkernel::ApplyDefinitions(std::move(sets));
  ASSERT_TRUE(s.ok()) << s.message;
  s = hostkernel::FinishStartup();
  ASSERT_TRUE(s.ok()) << s.message;
  std::string error;
  ASSERT_EQ(StringTable::LoadFolder(fs::path(QUILL_SOURCE_DIR) / "resources" / "strings", &error, "en"),
            kSuccess)
      << error;
  StringTable::ClearMissedKeys();
}

void ReportTest::TearDown() {
  fDocuments.clear();
  hostdoc::CloseAllDocuments();
  if (!fTemp.empty()) {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(fTemp, ec);
  }
}

// The returned pointer is borrowed: fDocuments holds it until TearDown. A failed open records a
// test failure and returns null.
IDocument* ReportTest::Open(const fs::path& file) {
  IDocument* raw = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kNormal, &raw);
  EXPECT_TRUE(st.ok()) << file << ": " << st.message;
  if (!st.ok()) return nullptr;
  fDocuments.emplace_back(raw);
  return raw;
}

void ReportTest::UseMarkerTable() {
  for (const auto& entry :
       fs::directory_iterator(fs::path(QUILL_SOURCE_DIR) / "resources" / "strings" / "en")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    const nlohmann::json table = nlohmann::json::parse(in);
    for (const auto& [key, text] : table.items()) {
      std::string marker = "[" + key + "]";
      const std::string english = text.get<std::string>();
      // Parameters are added in digit order, once each, wherever they stand in the text: key K
      // with "^2 of ^1, ^2" gives "[K] ^1 ^2".
      for (char n = '1'; n <= '9'; ++n)
        if (english.find(std::string("^") + n) != std::string::npos) marker += std::string(" ^") + n;
      StringTable::AddEntry(std::string_view(key), std::string_view(marker));
    }
  }
}

fs::path ReportTest::TempFolder() {
  if (fTemp.empty()) {
    // The process ID keeps test processes running at the same time apart. Masked recognises this
    // name shape, so the two must change together.
    fTemp = fs::temp_directory_path() / ("reports-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(fTemp);
    fs::create_directories(fTemp);
  }
  return fTemp;
}

}  // namespace reportstest
