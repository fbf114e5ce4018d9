// The engine's text encoding and the conversion of script values into ScriptData.
#include <gtest/gtest.h>

#include "host/ScriptCodes.h"
#include "script/JsValue.h"

namespace {

using hostscript::DecodeFromEngine;
using hostscript::EncodeForEngine;
using hostscript::JsValue;

// Every UTF-16 sequence, lone surrogates included, survives the engine's encoding; four-byte UTF-8
// (as the engine's own functions may make) reads as a surrogate pair; a malformed byte as U+FFFD.
TEST(JsValueTest, TextSurvivesTheEnginesEncoding) {
  const std::u16string cases[] = {u"",
                                  u"ascii",
                                  u"\u00E9\u4E2D",
                                  std::u16string{0xD83D, 0xDE00},
                                  std::u16string{0xD800},
                                  std::u16string{0xDFFF, u'a'},
                                  std::u16string{0x0000, 0xFFFF}};
  for (const std::u16string& units : cases) {
    std::string bytes;
    EncodeForEngine(units, &bytes);
    EXPECT_EQ(DecodeFromEngine(bytes), units);
  }
  EXPECT_EQ(DecodeFromEngine("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
  EXPECT_EQ(DecodeFromEngine("a\xFF"
                             "b"),
            (std::u16string{u'a', 0xFFFD, u'b'}));
  EXPECT_EQ(DecodeFromEngine("\xE2\x82"), (std::u16string{0xFFFD, 0xFFFD}));
}

// Declared kinds steer strings: an enumeration by code or name, a file by path; numbers follow their
// value; records need four-character keys.
TEST(JsValueTest, DeclaredKindsSteerTheConversion) {
  hostscript::DefinitionFile names;
  names.enumerations.push_back({ScriptCodes::Code("enOn"), "switchedOn"});
  hostscript::ScriptDefinitions defs;
  ASSERT_TRUE(hostscript::ScriptDefinitions::Build({&names}, &defs).ok());
  auto string = [](std::u16string s) {
    JsValue v;
    v.kind = JsValue::Kind::kString;
    v.text = std::move(s);
    return v;
  };
  std::string why;
  using hostscript::ValueKind;
  EXPECT_EQ(*ToScriptData(string(u"plVP"), ValueKind::kEnumeration, defs, &why),
            ScriptData::Enumeration(ScriptCodes::Code("plVP")));
  EXPECT_EQ(*ToScriptData(string(u"switchedOn"), ValueKind::kEnumeration, defs, &why),
            ScriptData::Enumeration(ScriptCodes::Code("enOn")));
  EXPECT_EQ(*ToScriptData(string(u"page range"), ValueKind::kEnumeration, defs, &why),
            ScriptData::String(QRString("page range")));
  EXPECT_EQ(*ToScriptData(string(u"/tmp/a"), ValueKind::kFile, defs, &why),
            ScriptData::File(QLFile(std::filesystem::path("/tmp/a"))));
  EXPECT_EQ(*ToScriptData(string(u"plVP"), ValueKind::kAny, defs, &why),
            ScriptData::String(QRString("plVP")));
  JsValue record;
  record.kind = JsValue::Kind::kRecord;
  record.keys.push_back(u"toolong");
  record.items.emplace_back();
  EXPECT_FALSE(ToScriptData(record, ValueKind::kAny, defs, &why));
  EXPECT_NE(why.find("toolong"), std::string::npos);
}

}  // namespace
