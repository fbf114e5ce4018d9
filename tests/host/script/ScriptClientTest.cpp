// The dispatch of requests by code and target type to the provider the definitions name.
#include "ScriptTestSupport.h"
#include "host/IScriptUtils.h"
#include "script/ScriptClient.h"

namespace scripttest {
namespace {

using hostscript::ScriptClient;
using hostscript::ScriptObjectOf;
using hostscript::ScriptResult;

class ScriptClientTest : public ScriptTest {};

// Each (code, target type) pair reaches the provider its own type or the nearest type it inherits
// from names; codes no type defines give 30615.
TEST_F(ScriptClientTest, PropertiesGoToTheProviderOfTheNearestType) {
  struct Case {
    ScriptID type;
    const char* code;
    ErrorCode code_result;
    const char* value;  // "" when none
    const char* logged;
  };
  const Case cases[] = {
      {kBaseType, "prop", kSuccess, "base:prop", "base get prop on TBas"},
      {kDerivedType, "prop", kSuccess, "derived:prop", "derived get prop on TDer"},
      {kDerivedType, "only", kSuccess, "derived:only", "derived get only on TDer"},
      // Inherited: 'TDer' has "fail" and "ro  " through 'TBas'.
      {kDerivedType, "ro  ", kSuccess, "base:ro  ", "base get ro   on TDer"},
      {kBaseType, "only", kScriptPropertyNotFoundError, "", ""},
      {kOtherType, "prop", kScriptPropertyNotFoundError, "", ""},
      {kBaseType, "zzzz", kScriptPropertyNotFoundError, "", ""},
      {kDerivedType, "fail", kScriptValueOutOfRangeError, "", ""},
  };
  ScriptClient client;
  for (const Case& c : cases) {
    SCOPED_TRACE(CodeOf(c.type) + " " + c.code);
    Log().clear();
    InterfacePtr<IScript> target = Make(c.type);
    const ScriptResult r = client.Get(target, *hostscript::CodeFromText(c.code));
    EXPECT_EQ(r.code, c.code_result);
    EXPECT_EQ(r.value.GetQRString().GetUTF8String(), c.value);
    EXPECT_EQ(Log(), *c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
    if (!r.ok()) {
      EXPECT_FALSE(r.message.empty());
    }
  }
}

// Sets carry the value to the provider; the request utilities' read-only error names the code.
TEST_F(ScriptClientTest, SetsReachTheProviderWithTheirValue) {
  ScriptClient client;
  InterfacePtr<IScript> target = Make(kBaseType);
  EXPECT_TRUE(client.Set(target, Code("prop"), ScriptData::Int32(7)).ok());
  EXPECT_EQ(Log(), std::vector<std::string>{"base set prop on TBas"});
  EXPECT_EQ(client.Get(target, Code("last")).value, ScriptData::Int32(7));
  const ScriptResult refused = client.Set(target, Code("ro  "), ScriptData::Int32(1));
  EXPECT_EQ(refused.code, kReadOnlyScriptPropertyError);
  EXPECT_NE(refused.message.find("'ro  '"), std::string::npos) << refused.message;
}

// Methods pass their parameters by code and give the provider's answer; a missing parameter gives
// the request utilities' error with the parameter's code in the message.
TEST_F(ScriptClientTest, MethodsPassParametersAndAnswers) {
  ScriptClient client;
  InterfacePtr<IScript> target = Make(kDerivedType);
  const ScriptResult r =
      client.Call(target, Code("meth"),
                  {{Code("parA"), ScriptData::Int32(1)}, {Code("parC"), ScriptData::String(QRString("x"))}});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.value, ScriptData::RecordOf({{Code("parA"), ScriptData::Int32(1)},
                                           {Code("parC"), ScriptData::String(QRString("x"))}}));
  EXPECT_EQ(Log(), std::vector<std::string>{"base call meth on TDer"});

  const ScriptResult missing = client.Call(target, Code("need"));
  EXPECT_EQ(missing.code, kMissingScriptParameterError);
  EXPECT_NE(missing.message.find("'parA'"), std::string::npos) << missing.message;
  EXPECT_EQ(client.Call(target, Code("nope")).code, kScriptPropertyNotFoundError);
}

// Elements: count, n-th, all, by name and by ID go to the element provider of the parent's type;
// an index past the end gives 30475; "crel" creates through the same provider.
TEST_F(ScriptClientTest, ElementsAreListedThroughTheParentsProvider) {
  ScriptClient client;
  InterfacePtr<IScript> parent = Make(kDerivedType);
  EXPECT_EQ(client.Count(parent, kOtherType).value, ScriptData::Int32(3));
  const ScriptResult second = client.Nth(parent, kOtherType, 1);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(client.Get(ScriptObjectOf(second.value), ScriptCodes::kIDProperty).value, ScriptData::Int32(20));
  EXPECT_EQ(client.Nth(parent, kOtherType, 3).code, kScriptObjectNotFoundError);
  EXPECT_EQ(client.All(parent, kOtherType).value.GetList().size(), 3u);
  const ScriptResult byID = client.ByID(parent, kOtherType, ScriptData::Int32(30));
  ASSERT_TRUE(byID.ok()) << byID.message;
  EXPECT_EQ(client.IndexOf(ScriptObjectOf(byID.value)).value, ScriptData::Int32(2));
  EXPECT_EQ(client.ByID(parent, kOtherType, ScriptData::Int32(31)).code, kScriptObjectNotFoundError);
  // No element of 'TOth' is named: the elements are proxies named by their integers.
  EXPECT_EQ(client.ByName(parent, kOtherType, ScriptData::String(QRString("x"))).code,
            kScriptObjectNotFoundError);
  EXPECT_EQ(client.Count(parent, kBaseType).code, kScriptPropertyNotFoundError);

  const ScriptResult made = client.Create(parent, kOtherType, {{Code("parA"), ScriptData::Int32(1)}});
  ASSERT_TRUE(made.ok()) << made.message;
  InterfacePtr<IScript> object = ScriptObjectOf(made.value);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->GetObjectType(ScriptInfo()), kOtherType);
  EXPECT_EQ(client.Create(Make(kOtherType), kBaseType).code, kScriptPropertyNotFoundError);
}

// A preference is a property that makes an object of its type with the target as its parent; it
// cannot be set. A singleton likewise.
TEST_F(ScriptClientTest, PreferencesMakeObjectsUnderTheirParent) {
  ScriptClient client;
  InterfacePtr<IScript> parent = Make(kDerivedType);
  const ScriptResult pref = client.Get(parent, Code("pref"));
  ASSERT_TRUE(pref.ok()) << pref.message;
  InterfacePtr<IScript> object = ScriptObjectOf(pref.value);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->GetObjectType(ScriptInfo()), kOtherType);
  InterfacePtr<IScript> up(static_cast<IScript*>(object->QueryParent(kScriptIID, ScriptInfo())));
  EXPECT_EQ(GetBossOf(up.get()), GetBossOf(parent.get()));
  EXPECT_EQ(client.Set(parent, Code("pref"), ScriptData::Int32(1)).code, kReadOnlyScriptPropertyError);

  // A singleton the same way, of the class its provider defines, only where the definitions put it.
  const ScriptResult single = client.Get(parent, Code("sing"));
  ASSERT_TRUE(single.ok()) << single.message;
  EXPECT_EQ(ScriptObjectOf(single.value)->GetObjectType(ScriptInfo()), kOtherType);
  EXPECT_EQ(GetClass(ScriptObjectOf(single.value).get()), kProxyScriptBoss);
  EXPECT_EQ(client.Get(Make(kBaseType), Code("sing")).code, kScriptPropertyNotFoundError);
}

// A nil target, and a target whose object is gone, are refused before any provider is asked.
TEST_F(ScriptClientTest, GoneTargetsAreRefused) {
  ScriptClient client;
  EXPECT_EQ(client.Get(nullptr, Code("prop")).code, kInvalidScriptObjectError);
  InterfacePtr<IScript> unknownType = Make(Code("Xxxx"));
  EXPECT_EQ(client.Get(unknownType, Code("prop")).code, kScriptPropertyNotFoundError);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
}  // namespace scripttest
