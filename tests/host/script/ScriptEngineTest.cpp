// The script engine: values through the engine and back, requests to script objects, errors as
// exceptions with the host's numbers, files, translate() and the runs' failures.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "ScriptTestSupport.h"
#include "script/ScriptEngine.h"
#include "script/ScriptFiles.h"

namespace scripttest {
namespace {

using hostscript::RunOutcome;
using hostscript::RunScriptSource;

namespace fs = std::filesystem;

class ScriptEngineTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    fDir = fs::temp_directory_path() / ("quill-script-engine-" + std::to_string(::getpid()));
    fs::remove_all(fDir);
    fs::create_directories(fDir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(fDir, ec);
    (void)hostscript::TakeRecordedOpens();
    ScriptTest::TearDown();
  }

  // Runs `source` with `value` given as the argument record's "pArg".
  static RunOutcome Run(const std::string& source, const ScriptData& value = ScriptData()) {
    return RunScriptSource(source, "test.qjs",
                           ScriptData::RecordOf({{ScriptCodes::kArgumentsProperty, value}}), nullptr);
  }
  static RunOutcome Run(const std::string& source, IScript* self) {
    return RunScriptSource(source, "test.qjs", ScriptData::RecordOf({}), self);
  }

  fs::path fDir;
};

std::u16string Units(std::initializer_list<char16_t> units) { return std::u16string(units); }

// Values given to a script come back as they went, each kind and each edge of it.
TEST_F(ScriptEngineTest, ValuesRoundTripThroughTheEngine) {
  const ScriptData cases[] = {
      ScriptData(),
      ScriptData::Boolean(true),
      ScriptData::Boolean(false),
      ScriptData::Int32(0),
      ScriptData::Int32(std::numeric_limits<int32>::max()),
      ScriptData::Int32(std::numeric_limits<int32>::min()),
      ScriptData::Real(2147483648.0),
      ScriptData::Real(-2147483649.0),
      ScriptData::Real(0.5),
      ScriptData::Real(-0.0),
      ScriptData::Real(std::numeric_limits<double>::infinity()),
      ScriptData::String(QRString("")),
      ScriptData::String(QRString("plain <&> text")),
      ScriptData::String(QRString(Units({u'a', 0xD83D, 0xDE00, u'b'}))),  // a character beyond the BMP
      ScriptData::String(QRString(Units({0xD800}))),                      // a lone high surrogate
      ScriptData::String(QRString(Units({u'x', 0xDC00}))),                // a lone low surrogate
      ScriptData::String(QRString(Units({0x00E9, 0x4E2D, 0x0000, 0xFFFF}))),
      ScriptData::Enumeration(Code("plVP")),
      ScriptData::Object(nullptr),
      ScriptData::ListOf({}),
      ScriptData::ListOf({ScriptData::Int32(1), ScriptData::ListOf({ScriptData::String(QRString("deep"))}),
                          ScriptData::Object(nullptr)}),
      ScriptData::RecordOf(
          {{Code("abcd"), ScriptData::Int32(1)},
           {Code("ID  "), ScriptData::RecordOf({{Code("in  "), ScriptData::Boolean(true)}})}}),
  };
  for (const ScriptData& value : cases) {
    const RunOutcome r = Run("args", value);
    ASSERT_EQ(r.code, kSuccess) << r.message;
    EXPECT_EQ(r.result, value) << "type " << value.GetType();
    if (value.GetType() == ScriptData::kReal) {
      EXPECT_EQ(std::signbit(r.result.GetReal()), std::signbit(value.GetReal()));
    }
  }
}

// What a script makes is converted by its kind: whole numbers within 32 bits are integers, every
// other number (-0, NaN, beyond the bounds, fractions) a real; strings keep their UTF-16 units.
TEST_F(ScriptEngineTest, ScriptValuesBecomeTheirScriptData) {
  struct Case {
    const char* source;
    ScriptData expected;
  };
  const Case cases[] = {
      {"2147483647", ScriptData::Int32(2147483647)},
      {"-2147483648", ScriptData::Int32(-2147483648)},
      {"2147483648", ScriptData::Real(2147483648.0)},
      {"3.0", ScriptData::Int32(3)},
      {"-0", ScriptData::Real(-0.0)},
      {"'\\uD83D\\uDE00'.length", ScriptData::Int32(2)},
      {"'\\uD83D\\uDE00'", ScriptData::String(QRString(Units({0xD83D, 0xDE00})))},
      {"'\\uDBFF'", ScriptData::String(QRString(Units({0xDBFF})))},
      {"'\xF0\x9F\x98\x80'.charCodeAt(1).toString(16)", ScriptData::String(QRString("de00"))},
      {"null", ScriptData::Object(nullptr)},
      {"undefined", ScriptData()},
      {"enumeration('plAL')", ScriptData::Enumeration(Code("plAL"))},
      {"enumeration('switchedOn')", ScriptData::Enumeration(Code("enOn"))},
      {"new File('/tmp/x.txt')", ScriptData::File(QLFile(fs::path("/tmp/x.txt")))},
      {"[1, [true], {}]",
       ScriptData::ListOf({ScriptData::Int32(1), ScriptData::ListOf({ScriptData::Boolean(true)}),
                           ScriptData::RecordOf({})})},
      {"({abcd: 'x'})", ScriptData::RecordOf({{Code("abcd"), ScriptData::String(QRString("x"))}})},
  };
  for (const Case& c : cases) {
    const RunOutcome r = Run(c.source);
    ASSERT_EQ(r.code, kSuccess) << c.source << ": " << r.message;
    EXPECT_EQ(r.result, c.expected) << c.source;
  }
  const RunOutcome nan = Run("NaN");
  ASSERT_EQ(nan.code, kSuccess);
  EXPECT_EQ(nan.result.GetType(), ScriptData::kReal);
  EXPECT_TRUE(std::isnan(nan.result.GetReal()));
  EXPECT_TRUE(std::signbit(Run("-0").result.GetReal()));
}

// Values the host cannot take end the run with the bad-value error and a reason.
TEST_F(ScriptEngineTest, ValuesTheHostCannotTakeAreRefused) {
  struct Case {
    const char* source;
    ErrorCode code;
    const char* says;
  };
  const Case cases[] = {
      {"({toolong: 1})", kInvalidScriptValueError, "four characters"},
      {"(function () {})", kScriptThrewError, "function"},
      {"var a = []; a[0] = a; a", kScriptThrewError, "nested deeper"},
      {"enumeration('no such')", kInvalidScriptValueError, "neither a code"},
  };
  for (const Case& c : cases) {
    const RunOutcome r = Run(c.source);
    EXPECT_EQ(r.code, c.code) << c.source << ": " << r.message;
    EXPECT_NE(r.message.find(c.says), std::string::npos) << c.source << ": " << r.message;
  }
}

// Script objects answer their properties, methods and elements by name; the names of the
// definitions map to codes, parameters by name or in order, strings to enumerations and files where
// those are declared.
TEST_F(ScriptEngineTest, ScriptObjectsAnswerByName) {
  InterfacePtr<IScript> self = Make(kDerivedType);
  const RunOutcome r = Run(
      "var out = [];"
      "out.push(this.prop, this.objectType, String(this));"
      "this.last = 5; out.push(this.last);"
      "var m = this.meth({a: 1, b: 'plVP', c: '/tmp/f'}); out.push(m.parA, m.parB.code, m.parC.path);"
      "var n = this.meth(2); out.push(n.parA, n.parB === undefined);"
      "var o = this.others; out.push(o.length, o[1].id, o.item(2).id, o.itemByID(10).id, o.indexOf(o[2]));"
      "out.push(this.others.add({a: 3}).objectType, this.pref.objectType);"
      "out.push('prop' in this, 'nothing' in this, this.equals(this), this.equals(o[0]));"
      "out",
      self.get());
  ASSERT_EQ(r.code, kSuccess) << r.message;
  auto S = [](const char* text) { return ScriptData::String(QRString(text)); };
  auto I = [](int32 i) { return ScriptData::Int32(i); };
  auto B = [](bool b) { return ScriptData::Boolean(b); };
  EXPECT_EQ(r.result, ScriptData::ListOf({S("derived:prop"),
                                          S("TDer"),
                                          S("[object testDerived]"),
                                          I(5),
                                          I(1),
                                          S("plVP"),
                                          S("/tmp/f"),
                                          I(2),
                                          B(true),
                                          I(3),
                                          I(20),
                                          I(30),
                                          I(10),
                                          I(2),
                                          S("TOth"),
                                          S("TOth"),
                                          B(true),
                                          B(false),
                                          B(true),
                                          B(false)}));
}

// A failed request throws an Error whose number is the host's code and whose message is its text;
// a script may catch it; uncaught, it ends the run with that number, naming the file and line.
TEST_F(ScriptEngineTest, FailedRequestsThrowTheHostsError) {
  InterfacePtr<IScript> self = Make(kBaseType);
  struct Case {
    const char* source;
    ErrorCode number;
    const char* says;
  };
  const Case cases[] = {
      {"this.readOnly = 1", kReadOnlyScriptPropertyError, "'ro  ' cannot be set"},
      {"this.failing", kScriptValueOutOfRangeError, "out of range"},
      {"this.need()", kMissingScriptParameterError, "'parA' is required"},
      {"this.nothing", kScriptPropertyNotFoundError, "no property, method or elements \"nothing\""},
      {"this.meth(1, 2, 3, 4)", kInvalidScriptValueError, "takes 3 parameters"},
      {"this.others[7]", kScriptObjectNotFoundError, "no such object"},
      {"\n\nthrow {number: 80399}", 80399, ""},
      {"throw new Error('plain')", kScriptThrewError, "plain"},
      {"null.x", kScriptThrewError, "TypeError"},
      {"var e = new Error('numbered'); e.number = 1234; throw e", 1234, "numbered"},
  };
  for (const Case& c : cases) {
    const RunOutcome r = Run(c.source, self.get());
    EXPECT_EQ(r.code, c.number) << c.source << ": " << r.message;
    EXPECT_NE(r.message.find(c.says), std::string::npos) << c.source << ": " << r.message;
  }
  const RunOutcome caught =
      Run("var got; try { this.readOnly = 1; } catch (e) { got = [e.number, e instanceof Error, e.message]; "
          "} got",
          self.get());
  ASSERT_EQ(caught.code, kSuccess) << caught.message;
  EXPECT_EQ(caught.result.GetList().at(0), ScriptData::Int32(kReadOnlyScriptPropertyError));
  EXPECT_EQ(caught.result.GetList().at(1), ScriptData::Boolean(true));
  const RunOutcome located = Run("var a = 1;\nvar b = 2;\nthis.failing;", self.get());
  EXPECT_NE(located.message.find("test.qjs:3"), std::string::npos) << located.message;
}

// A script that does not compile gives the syntax error with its line; a missing, special or
// non-UTF-8 file gives the file error and runs nothing.
TEST_F(ScriptEngineTest, BrokenScriptsAndFilesAreRefused) {
  const RunOutcome syntax = Run("var a = 1;\nvar = ;");
  EXPECT_EQ(syntax.code, kScriptSyntaxError);
  EXPECT_NE(syntax.message.find("SyntaxError"), std::string::npos) << syntax.message;

  struct Case {
    fs::path file;
    const char* says;
  };
  std::ofstream(fDir / "latin1.qjs", std::ios::binary) << "var s = '\xE9';";
  fs::create_directories(fDir / "folder.qjs");
  ASSERT_EQ(::mkfifo((fDir / "fifo.qjs").c_str(), 0600), 0);
  const Case cases[] = {
      {fDir / "missing.qjs", "no such file"},
      {fDir / "latin1.qjs", "not UTF-8"},
      {fDir / "folder.qjs", "directory"},
      {fDir / "fifo.qjs", "FIFO"},
  };
  for (const Case& c : cases) {
    const RunOutcome r = hostscript::RunScriptFile(QLFile(c.file), ScriptData::RecordOf({}), nullptr);
    EXPECT_EQ(r.code, kScriptFileError) << c.file;
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
  }
}

// Files: a script writes UTF-8 text (replacing the file whole), reads it back, tests it, and may ask
// for it to be opened, which is recorded, never launched, under the tests.
TEST_F(ScriptEngineTest, ScriptsReadAndWriteFiles) {
  const fs::path file = fDir / "out.txt";
  const RunOutcome r = Run(
      "var f = new File(args[0]); f.write('caf\\u00E9 \\uD83D\\uDE00'); var back = f.read();"
      "f.open(); [back, f.exists(), f.name, f.extension, f.parent.isFolder(), new File(args[1]).exists()]",
      ScriptData::ListOf({ScriptData::String(QRString(file.string())),
                          ScriptData::String(QRString((fDir / "none").string()))}));
  ASSERT_EQ(r.code, kSuccess) << r.message;
  EXPECT_EQ(
      r.result,
      ScriptData::ListOf({ScriptData::String(QRString(Units({u'c', u'a', u'f', 0xE9, u' ', 0xD83D, 0xDE00}))),
                          ScriptData::Boolean(true), ScriptData::String(QRString("out.txt")),
                          ScriptData::String(QRString("txt")), ScriptData::Boolean(true),
                          ScriptData::Boolean(false)}));
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, "caf\xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(hostscript::TakeRecordedOpens(), std::vector<fs::path>{file});

  const RunOutcome intoFolder = Run("new File(args).write('x')", ScriptData::String(QRString(fDir.string())));
  EXPECT_EQ(intoFolder.code, kFileWriteError) << intoFolder.message;
  EXPECT_NE(intoFolder.message.find("is a folder"), std::string::npos) << intoFolder.message;
}

// translate() gives the text of a key, and the key itself when no table has it.
TEST_F(ScriptEngineTest, TranslateGivesTheTextOfAKey) {
  const RunOutcome r = Run("[translate('kNoSuchKeyAnywhere'), typeof translate('PB')]");
  ASSERT_EQ(r.code, kSuccess) << r.message;
  EXPECT_EQ(r.result, ScriptData::ListOf({ScriptData::String(QRString("kNoSuchKeyAnywhere")),
                                          ScriptData::String(QRString("string"))}));
}

// print() goes to the output sink, one line per call.
TEST_F(ScriptEngineTest, PrintWritesLines) {
  std::string printed;
  hostscript::SetScriptOutput([&](std::string_view line) { printed += line; });
  const RunOutcome r = Run("print('a', 1, true); print(app.name)");
  hostscript::SetScriptOutput(nullptr);
  ASSERT_EQ(r.code, kSuccess) << r.message;
  EXPECT_EQ(printed, "a 1 true\nQuillane\n");
}

// A script that asks for more memory than a run may take gets an error it can see, and the run ends
// with it instead of exhausting the process.
TEST_F(ScriptEngineTest, MemoryOfARunIsCapped) {
  const RunOutcome r = Run("var s = 'x'; while (true) s = s + s;");
  EXPECT_EQ(r.code, kScriptThrewError);
  EXPECT_NE(r.message.find("Error"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace scripttest
