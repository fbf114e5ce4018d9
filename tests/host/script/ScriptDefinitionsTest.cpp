// The scripting definitions: the form of a file, the merge of files, and look-ups through inheritance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/ScriptCodes.h"
#include "script/ScriptDefinitions.h"

namespace {

using hostscript::DefinitionFile;
using hostscript::ParseScriptDefinitions;
using hostscript::ScriptDefinitions;
using ScriptCodes::Code;

// Takes definitions from JSON text to answered look-ups: ParseScriptDefinitions turns one text
// into a DefinitionFile, ScriptDefinitions::Build merges several of those into a table, and the
// table is then queried by code or by name. Faults are expected in two stages, those of form from
// the parser and those between entries from Build, and the tests keep them apart. Parse is for
// texts that must be well formed: a failure is recorded against the test, but the file is still
// returned and the test goes on. The last test reads the same form from a folder on disk.
DefinitionFile Parse(std::string_view json) {
  DefinitionFile f;
  const hostkernel::Status s = ParseScriptDefinitions(json, "t.json", &f);
  EXPECT_TRUE(s.ok()) << s.message;
  return f;
}

// A file of the wrong form is refused with the place and the fault.
TEST(ScriptDefinitionsTest, MalformedFilesAreRefusedWithThePlace) {
  struct Case {
    const char* json;
    const char* says;
  };
  const Case cases[] = {
      {"[", "malformed JSON"},
      {"[]", "must hold one JSON object"},
      {R"({"typez": []})", "unknown key \"typez\""},
      {R"({"types": [{"code": "abc", "name": "x"}]})",
       "types[0]: \"code\" must be a code of four printable characters"},
      {R"({"types": [{"code": "ab\u0001c", "name": "x"}]})", "four printable characters"},
      {R"({"types": [{"code": "abcd", "name": "1x"}]})", "types[0]: \"name\" must be an identifier"},
      {R"({"properties": [{"code": "abcd", "name": "x", "of": [], "provider": 5}]})",
       "\"of\" must be a non-empty array"},
      {R"({"properties": [{"code": "abcd", "name": "x", "of": ["capp"], "provider": 0}]})",
       "\"provider\" must be a class number"},
      {R"({"properties": [{"code": "abcd", "name": "x", "of": ["capp"], "provider": 5, "value": "text"}]})",
       "\"value\" must be one of"},
      {R"({"properties": [{"code": "abcd", "name": "x", "of": ["capp"], "provider": 5, "access": "write"}]})",
       "\"access\" must be"},
      {R"({"methods": [{"code": "abcd", "name": "x", "of": ["capp"], "provider": 5, "parameters": [
          {"code": "p1  ", "name": "a"}, {"code": "p2  ", "name": "a"}]}]})",
       "parameter \"a\" is given twice"},
      {R"({"elements": [{"type": "abcd", "name": "xs", "of": ["capp"], "provider": 5, "create": 1}]})",
       "elements[0].create: must be an object"},
  };
  for (const Case& c : cases) {
    DefinitionFile f;
    const hostkernel::Status s = ParseScriptDefinitions(c.json, "t.json", &f);
    EXPECT_FALSE(s.ok()) << c.json;
    EXPECT_NE(s.message.find(c.says), std::string::npos) << c.json << " -> " << s.message;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the file name given to the parser.
    EXPECT_EQ(s.message.rfind("t.json: ", 0), 0u) << s.message;
  }
}

// Files merge only when every named type exists, every (type, code) and (type, name) is defined
// once and inheritance ends.
TEST(ScriptDefinitionsTest, FilesThatDoNotMergeAreRefused) {
  struct Case {
    const char* json;
    const char* says;
  };
  // These texts parse without error and fail only when merged with the host's own file, which
  // already defines "capp" and its property "pnam", named "name". Code and name are checked
  // separately: "pnam" with the new name "other" collides by code, "zzzz" with the name "name"
  // collides by name. AAAA and BBBB name each other as base, so a walk up their inheritance would
  // never end.
  const Case cases[] = {
      {R"({"properties": [{"code": "abcd", "name": "x", "of": ["nope"], "provider": 5}]})",
       "unknown type \"nope\""},
      {R"({"types": [{"code": "capp", "name": "again"}]})", "type \"capp\" is defined twice"},
      {R"({"properties": [{"code": "pnam", "name": "other", "of": ["capp"], "provider": 5}]})",
       "property \"pnam\" (other) of \"capp\" is defined twice"},
      {R"({"properties": [{"code": "zzzz", "name": "name", "of": ["capp"], "provider": 5}]})",
       "its name is defined twice"},
      {R"({"types": [{"code": "AAAA", "name": "a", "base": "BBBB"}, {"code": "BBBB", "name": "b", "base": "AAAA"}]})",
       "inherits from itself"},
      {R"({"types": [{"code": "AAAA", "name": "a", "base": "ZZZZ"}]})", "unknown type \"ZZZZ\""},
  };
  for (const Case& c : cases) {
    // Parse reports a text that is malformed, so a case cannot pass unnoticed on a fault of form
    // instead of the merge fault it is meant to show.
    const DefinitionFile f = Parse(c.json);
    ScriptDefinitions table;
    const hostkernel::Status s = ScriptDefinitions::Build({&hostscript::HostScriptDefinitions(), &f}, &table);
    EXPECT_FALSE(s.ok()) << c.json;
    EXPECT_NE(s.message.find(c.says), std::string::npos) << c.json << " -> " << s.message;
  }
}

// Look-ups find a type's own entries first, then those of the types it inherits from; the same code
// may mean different things on different types.
TEST(ScriptDefinitionsTest, LookUpsWalkTheInheritance) {
  // A chain of three types, Leaf to Mid to Base. "prop" is defined on both Base and Mid, which
  // merges because the (type, code) pairs differ; the differing provider numbers show which entry
  // a look-up found.
  const DefinitionFile f = Parse(R"({
    "types": [{"code": "Base", "name": "base"}, {"code": "Mid ", "name": "mid", "base": "Base"},
              {"code": "Leaf", "name": "leaf", "base": "Mid "}],
    "properties": [{"code": "prop", "name": "general", "of": ["Base"], "provider": 10},
                   {"code": "prop", "name": "special", "of": ["Mid "], "provider": 11},
                   {"code": "base", "name": "baseOnly", "of": ["Base"], "provider": 10}],
    "methods": [{"code": "meth", "name": "meth", "of": ["Base"], "provider": 12}],
    "elements": [{"type": "Leaf", "name": "leaves", "of": ["Base"], "provider": 13}],
    "preferences": [{"code": "pref", "name": "pref", "type": "Leaf", "of": ["Mid "], "provider": 14}],
    "enumerations": [{"code": "enAA", "name": "valueA"}]
  })");
  ScriptDefinitions t;
  ASSERT_TRUE(ScriptDefinitions::Build({&hostscript::HostScriptDefinitions(), &f}, &t).ok());
  // The lineage starts with the type itself and runs from nearest to farthest, the order in which
  // look-ups search.
  EXPECT_EQ(t.Lineage(Code("Leaf")), (std::vector<ScriptID>{Code("Leaf"), Code("Mid "), Code("Base")}));
  // Leaf has no "prop" of its own, so the search reaches Mid's entry (11) before Base's (10).
  // Asked of Base, the same code gives 10, as entries are not inherited downwards to upwards.
  EXPECT_EQ(t.FindProperty(Code("Leaf"), Code("prop")).provider(), ClassID(11));
  EXPECT_EQ(t.FindProperty(Code("Base"), Code("prop")).provider(), ClassID(10));
  EXPECT_EQ(t.FindProperty(Code("Leaf"), Code("base")).provider(), ClassID(10));
  // Hiding works per key. By code, Mid's "prop" hides Base's, but the two have different names, so
  // "general" is still found from Leaf and leads to provider 10.
  EXPECT_EQ(t.FindPropertyByName(Code("Leaf"), "general").provider(), ClassID(10));
  EXPECT_EQ(t.FindPropertyByName(Code("Leaf"), "special").provider(), ClassID(11));
  EXPECT_FALSE(t.FindPropertyByName(Code("Base"), "special"));
  // A preference is found by the property look-up too; `object` is set on the result to tell it
  // from a plain property. It is defined on Mid, so Leaf has it and Base does not.
  EXPECT_EQ(t.FindProperty(Code("Leaf"), Code("pref")).provider(), ClassID(14));
  EXPECT_TRUE(t.FindProperty(Code("Leaf"), Code("pref")).object);
  EXPECT_FALSE(t.FindProperty(Code("Base"), Code("pref")));
  EXPECT_EQ(t.FindMethod(Code("Leaf"), Code("meth"))->provider, ClassID(12));
  EXPECT_EQ(t.FindElementByName(Code("Mid "), "leaves")->type, Code("Leaf"));
  // Four entries lie along the lineage, but "general" shares the code "prop" with the nearer
  // "special" and is left out, which makes three.
  EXPECT_EQ(t.PropertiesOf(Code("Leaf")).size(), 3u);  // special (own), pref (own), base (inherited)
  // Enumerations belong to no type, so they are looked up by name or code alone.
  EXPECT_EQ(t.FindEnumerationByName("valueA"), Code("enAA"));
  EXPECT_EQ(t.EnumerationName(Code("enAA")), "valueA");
  EXPECT_TRUE(t.IsKindOf(Code("Leaf"), Code("Base")));
  EXPECT_FALSE(t.IsKindOf(Code("Base"), Code("Leaf")));
}

// The host's own table defines the application, documents, books and book contents.
TEST(ScriptDefinitionsTest, TheHostDefinesItsObjects) {
  ScriptDefinitions t;
  // Built from the host's file alone, which shows that it names no type defined elsewhere.
  ASSERT_TRUE(ScriptDefinitions::Build({&hostscript::HostScriptDefinitions()}, &t).ok());
  EXPECT_EQ(t.FindTypeByName("application")->code, ScriptCodes::kApplicationType);
  EXPECT_EQ(t.FindElementByName(ScriptCodes::kApplicationType, "documents")->type,
            ScriptCodes::kDocumentType);
  EXPECT_EQ(t.FindElementByName(ScriptCodes::kBookType, "bookContents")->type, ScriptCodes::kBookContentType);
  EXPECT_EQ(t.FindMethodByName(ScriptCodes::kApplicationType, "open")->parameters.at(0).code,
            ScriptCodes::kFileParameter);
  EXPECT_TRUE(t.FindPropertyByName(ScriptCodes::kDocumentType, "filePath").property->readOnly);
}

// A folder's files are read in file-name order; one broken file refuses the folder.
TEST(ScriptDefinitionsTest, FoldersAreReadWhole) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("quill-script-defs-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // b.json is written before a.json so that the order of creation differs from the order of names;
  // files[0] holding type "a" then shows the sorting. notes.txt must be passed over for the count
  // to be two.
  std::ofstream(dir / "b.json") << R"({"types": [{"code": "BBBB", "name": "b"}]})";
  std::ofstream(dir / "a.json") << R"({"types": [{"code": "AAAA", "name": "a"}]})";
  std::ofstream(dir / "notes.txt") << "not read";
  std::vector<DefinitionFile> files;
  ASSERT_TRUE(hostscript::ReadScriptDefinitionsFolder(dir, &files).ok());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].types.at(0).name, "a");
  // A lone brace is malformed JSON. The two good files beside it do not save the folder, and the
  // message has to name the broken one.
  std::ofstream(dir / "c.json") << "{";
  const hostkernel::Status broken = hostscript::ReadScriptDefinitionsFolder(dir, &files);
  EXPECT_FALSE(broken.ok());
  EXPECT_NE(broken.message.find("c.json"), std::string::npos) << broken.message;
  fs::remove_all(dir);
}

}  // namespace
