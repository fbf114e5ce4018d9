// The report script: its preferences reply, and the HTML and text reports it writes from entries,
// compared with golden files made from a small fixture of nested entries with names that need
// escaping (markup characters, non-ASCII letters).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "document/DocumentModel.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/ScriptCodes.h"
#include "host/StringTable.h"
#include "kernel/Kernel.h"
#include "script/ScriptEngine.h"
#include "script/ScriptFiles.h"

namespace {

namespace fs = std::filesystem;

const fs::path kScript =
    fs::path(QUILL_SOURCE_DIR) / "scripts" / "PreflightReport" / "ExportPreflightReport.qjs";
const fs::path kFixtures = fs::path(QUILL_TEST_DIR) / "fixtures";

ScriptData S(std::string_view text) { return ScriptData::String(QRString(text)); }
ScriptData T(const char* key) {
  return ScriptData::String(QRString(key, QRString::TranslateDuringCall::kYes));
}
ScriptData Pair(const char* key, ScriptData value) { return ScriptData::ListOf({T(key), std::move(value)}); }
ScriptData Entry(int32 depth, std::string_view name, std::string_view detail, ScriptData::List pairs = {}) {
  return ScriptData::ListOf(
      {ScriptData::Int32(depth), S(name), S(detail), S(""), ScriptData::ListOf(std::move(pairs))});
}
ScriptData Info(std::string_view label, std::string_view text) {
  return ScriptData::ListOf({S(label), S(text)});
}

// Two sections: one with a rule whose objects carry problems (one name with markup characters, one
// with letters beyond ASCII, one that already names its page), a group two levels down, and a level
// the entries skip; and a section without problems.
ScriptData FixtureEntries() {
  return ScriptData::ListOf({
      Entry(1, "Links (4)", ""),
      Entry(2, "Missing links (3)", ""),
      Entry(3, "logo <&> \"mark\".png", "2",
            {Info("Problem", "The file <old> & gone."), Info("Fix", "Relink it.")}),
      Entry(3,
            "Caf\xC3\xA9 \xC3\x9C"
            "bersicht \xE6\x97\xA5\xE6\x9C\xAC.tif",
            "3", {Info("Problem", "Missing.")}),
      Entry(3, "Page 4", "4"),
      Entry(3, "Group (1)", ""),
      Entry(5, "deep item", "5", {Info("Fix", "Look deeper.")}),
      Entry(1, "Text", ""),
  });
}

class ExportPreflightReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    std::string error;
    ASSERT_EQ(StringTable::LoadFolder(fs::path(QUILL_SOURCE_DIR) / "resources" / "strings", &error, "en"),
              kSuccess)
        << error;
    fDir = fs::temp_directory_path() / ("quill-report-script-" + std::to_string(::getpid()));
    fs::remove_all(fDir);
    fs::create_directories(fDir);
    (void)hostscript::TakeRecordedOpens();
  }
  void TearDown() override {
    hostdoc::CloseAllDocuments();
    fs::remove_all(fDir);
  }

  hostscript::RunOutcome Run(ScriptData::List arguments) {
    return hostscript::RunScriptFile(
        QLFile(kScript),
        ScriptData::RecordOf({{ScriptCodes::kArgumentsProperty, ScriptData::ListOf(std::move(arguments))}}),
        nullptr);
  }
  hostscript::RunOutcome Export(const fs::path& out, bool open = false,
                                const char* font = "Dejavu \"Sans\" </style>\tBold") {
    return Run({Pair("kPreflight_Key_Action", T("kPreflight_Value_ActionExport")),
                Pair("kPreflight_Key_DocName", S("Brochure <1>.qdoc")),
                Pair("kPreflight_Key_IsBook", ScriptData(int16(0), int16(0))),
                Pair("kPreflight_Key_ProfileName", S("Print & Press")),
                Pair("kPreflight_Key_OutputFile", ScriptData::File(QLFile(out))),
                Pair("kPreflight_Key_ScriptFolder", ScriptData::File(QLFile(kScript.parent_path()))),
                Pair("kPreflight_Key_OpenAfterCreate", ScriptData(int16(open ? 1 : 0), int16(1))),
                Pair("kPreflight_Key_Entries", FixtureEntries()), Pair("kPreflight_Key_FontName", S(font))});
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  hostkernel::ScopedSession fSession;
  fs::path fDir;
};

// The HTML and the text report of the fixture are the golden files, byte for byte.
TEST_F(ExportPreflightReportTest, ReportsMatchTheGoldenFiles) {
  for (const char* name : {"report.html", "report.txt"}) {
    SCOPED_TRACE(name);
    const fs::path out = fDir / name;
    const hostscript::RunOutcome r = Export(out);
    ASSERT_EQ(r.code, kSuccess) << r.message;
    EXPECT_EQ(Read(out), Read(kFixtures / name));
  }
  EXPECT_TRUE(hostscript::TakeRecordedOpens().empty());
}

// The HTML report is self-contained: no scripts, no outside resources, every text escaped (the
// fixture's markup characters appear only as references; the font cannot end the style element).
TEST_F(ExportPreflightReportTest, TheHtmlReportIsSelfContainedAndEscaped) {
  const fs::path out = fDir / "r.htm";
  ASSERT_EQ(Export(out).code, kSuccess);
  const std::string html = Read(out);
  for (const char* absent : {"<script", "src=", "href=", "url(", "@import", "<&>", "<old>", "<1>"})
    EXPECT_EQ(html.find(absent), std::string::npos) << absent;
  EXPECT_EQ(html.find("</style>"), html.rfind("</style>"));
  EXPECT_NE(html.find("logo &lt;&amp;&gt; &quot;mark&quot;.png"), std::string::npos);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
}

// With the open flag the report is opened after it is written (recorded by the host, never launched).
TEST_F(ExportPreflightReportTest, TheOpenFlagOpensTheReport) {
  const fs::path out = fDir / "open.txt";
  ASSERT_EQ(Export(out, true).code, kSuccess);
  EXPECT_EQ(hostscript::TakeRecordedOpens(), std::vector<fs::path>{out});
}

// An empty font name (no font for the interface's script system) leaves the default family.
TEST_F(ExportPreflightReportTest, AnEmptyFontNameLeavesTheDefaultFamily) {
  const fs::path out = fDir / "nofont.html";
  ASSERT_EQ(Export(out, false, "").code, kSuccess);
  EXPECT_NE(Read(out).find("body { font-family: sans-serif; margin: 2em; }"), std::string::npos);
}

// The preferences: a default file beside the document, the file types; a document the session does
// not have gives the file types alone.
TEST_F(ExportPreflightReportTest, PreferencesNameTheDefaultFileAndTheTypes) {
  const fs::path doc = fDir / "Brochure.qdoc";
  std::ofstream(doc) << R"({"format":"quill-document","version":1,"spreads":[{"pages":[{}]}]})";
  IDocument* opened = nullptr;
  ASSERT_TRUE(hostdoc::OpenDocument(QLFile(doc), hostdoc::OpenMode::kNormal, &opened).ok());
  InterfacePtr<IDocument> held(opened);
  auto prefs = [&](const char* name) {
    return Run({Pair("kPreflight_Key_Action", T("kPreflight_Value_ActionGetPrefs")),
                Pair("kPreflight_Key_DocName", S(name)),
                Pair("kPreflight_Key_IsBook", ScriptData(int16(0), int16(0))),
                Pair("kPreflight_Key_ProfileName", S("p")),
                Pair("kPreflight_Key_ScriptFolder", ScriptData::File(QLFile(kScript.parent_path())))});
  };
  const ScriptData types =
      Pair("kPreflight_Key_FileTypes", ScriptData::ListOf({ScriptData::ListOf({S("HTML page"), S("html")}),
                                                           ScriptData::ListOf({S("Plain text"), S("txt")})}));
  const hostscript::RunOutcome known = prefs("Brochure.qdoc");
  ASSERT_EQ(known.code, kSuccess) << known.message;
  EXPECT_EQ(known.result,
            ScriptData::ListOf({Pair("kPreflight_Key_DefaultFile",
                                     ScriptData::File(QLFile(fDir / "Brochure Preflight Report.html"))),
                                types}));
  const hostscript::RunOutcome unknown = prefs("Nowhere.qdoc");
  ASSERT_EQ(unknown.code, kSuccess) << unknown.message;
  EXPECT_EQ(unknown.result, ScriptData::ListOf({types}));
}

// No action, or no output file, ends the run with an error and writes nothing.
TEST_F(ExportPreflightReportTest, RequestsItCannotServeAreRefused) {
  EXPECT_EQ(Run({}).code, kScriptThrewError);
  EXPECT_EQ(Run({Pair("kPreflight_Key_Action", T("kPreflight_Value_ActionExport"))}).code, kScriptThrewError);
  EXPECT_TRUE(fs::is_empty(fDir));
}

}  // namespace
