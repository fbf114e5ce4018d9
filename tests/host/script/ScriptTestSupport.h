// A session for the scripting tests, with test script types and recording providers: 'TBas' (a
// base type), 'TDer' (inherits from 'TBas') and 'TOth'; each provider logs the requests it gets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/IScriptProvider.h"
#include "host/IScriptRequestUtils.h"
#include "host/IScriptUtils.h"
#include "host/InterfacePtr.h"
#include "host/ScriptCodes.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "script/ScriptClient.h"
#include "script/ScriptDefinitions.h"

// Readable ScriptData in the tests' messages.
inline void PrintTo(const ScriptData& d, std::ostream* os);

namespace scripttest {

using ScriptCodes::Code;

inline const ScriptID kBaseType = Code("TBas");
inline const ScriptID kDerivedType = Code("TDer");
inline const ScriptID kOtherType = Code("TOth");

// Implementation IDs and class IDs are separate sets: each class below is registered in
// ProviderClasses() with the one implementation of the same role.
constexpr ImplementationID kBaseProviderImpl{0x7F300001};
constexpr ImplementationID kDerivedProviderImpl{0x7F300002};
constexpr ImplementationID kPrefsProviderImpl{0x7F300003};
constexpr ImplementationID kSingletonProviderImpl{0x7F300004};
// kTestDefinitions names these classes by their decimal values in its "provider" fields, so the
// two must change together: 0x7F300010 is 2133852176 for the base provider, and the derived,
// preference and singleton providers follow as 2133852177, 2133852178 and 2133852179.
constexpr ClassID kBaseProviderBoss{0x7F300010};
constexpr ClassID kDerivedProviderBoss{0x7F300011};
constexpr ClassID kPrefsProviderBoss{0x7F300012};
constexpr ClassID kSingletonProviderBoss{0x7F300013};

// What the providers were asked, in order: "<provider> <operation> <code> on <type>".
inline std::vector<std::string>& Log() {
  // A static inside an inline function gives all sources of the test program the same log. It
  // outlives a single test, which is why ScriptTest::SetUp empties it.
  static std::vector<std::string> log;
  return log;
}

inline std::string CodeOf(ScriptID c) { return hostscript::CodeText(c); }

// A request without a target is logged as "nil" instead of dereferencing null.
inline std::string TypeOf(IScript* target) {
  return target ? CodeOf(target->GetObjectType(ScriptInfo())) : "nil";
}

// A provider that answers every property with "<provider>:<code>", sets nothing (it logs the value),
// and returns its parameters from methods as a record; elements are three proxies of 'TOth'.
template <int kWhich>
class RecordingProvider final : public RepresentScriptProvider {
 public:
  using RepresentScriptProvider::RepresentScriptProvider;
  // Log lines and property answers both start with this name, so a test can tell which of the two
  // providers served a request. Any kWhich other than 0 gives "derived".
  static constexpr const char* kName = kWhich == 0 ? "base" : "derived";

  // The order of the checks decides the answer: the ID goes to the base class, then come the two
  // failing cases, then sets, then "last", and what remains is a plain get. The ID, "fail", a
  // refused set of "ro  " and a get of "last" return before anything is logged.
  ErrorCode AccessProperty(ScriptID code, IScriptRequestData* data, IScript* target) override {
    if (code == ScriptCodes::kIDProperty) return RepresentScriptProvider::AccessProperty(code, data, target);
    if (code == Code("ro  ")) {
      // Just the set is refused. A get of "ro  " falls through to the plain answer at the end,
      // "base:ro  " from the base provider.
      if (data->IsPropertySet()) {
        InterfacePtr<IScriptRequestUtils> utils(UtilsBoss::QueryUtils<IScriptRequestUtils>());
        return utils->ReportReadOnly(data, code);
      }
    }
    // Stands before the split into get and set, so both fail with the same error.
    if (code == Code("fail")) return kScriptValueOutOfRangeError;
    if (data->IsPropertySet()) {
      // The extraction's result is ignored: if it fails, v stays a default ScriptData and that is
      // what gets remembered.
      ScriptData v;
      (void)data->ExtractRequestData(code, &v);
      Log().push_back(std::string(kName) + " set " + CodeOf(code) + " on " + TypeOf(target));
      // One slot serves all properties, so setting "prop" also changes what "last" returns, while
      // a later get of "prop" still gives the fixed text.
      fLastSet = v;
      return kSuccess;
    }
    if (code == Code("last")) {
      data->AppendReturnData(target, code, fLastSet);
      return kSuccess;
    }
    // For example, reading "prop" on a 'TDer' object logs "derived get prop on TDer" and answers
    // "derived:prop".
    Log().push_back(std::string(kName) + " get " + CodeOf(code) + " on " + TypeOf(target));
    data->AppendReturnData(target, code,
                           ScriptData::String(QRString(std::string(kName) + ":" + CodeOf(code))));
    return kSuccess;
  }

  // The call is logged before its parameters are looked at, so a call that then fails for a
  // missing parameter is in the log too.
  ErrorCode HandleMethod(ScriptID code, IScriptRequestData* data, IScript* target) override {
    Log().push_back(std::string(kName) + " call " + CodeOf(code) + " on " + TypeOf(target));
    if (code == Code("need")) {
      ScriptData v;
      // Any failure to extract parA counts as missing. When it is given, "need" continues to the
      // common ending and returns it in a record, as "meth" does.
      if (data->ExtractRequestData(Code("parA"), &v) != kSuccess) {
        InterfacePtr<IScriptRequestUtils> utils(UtilsBoss::QueryUtils<IScriptRequestUtils>());
        return utils->ReportMissingParameter(data, Code("parA"));
      }
    }
    // Creation makes a proxy of the requested type under the target, with the fixed value 99,
    // which sets it apart from the listed elements' 10, 20 and 30. The parameters passed to it are
    // not read.
    if (code == ScriptCodes::kCreateMethod) {
      InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
      InterfacePtr<IScript> made(utils->CreateProxyScriptObject(data->GetRequestContext(), kProxyScriptBoss,
                                                                data->GetDesiredType(), target, 99));
      data->AppendReturnData(target, code, ScriptData::Object(made.get()));
      return kSuccess;
    }
    ScriptData::Record given;
    // Parameters are tried in this fixed order and absent ones are left out rather than added as
    // empty values. So meth(2) returns a record with parA alone, and a script sees parB as
    // undefined.
    for (ScriptID p : {Code("parA"), Code("parB"), Code("parC")}) {
      ScriptData v;
      if (data->ExtractRequestData(p, &v) == kSuccess) given.emplace_back(p, v);
    }
    data->AppendReturnData(target, code, ScriptData::RecordOf(std::move(given)));
    return kSuccess;
  }

  ErrorCode AppendAllObjects(const IScriptRequestData* data, IScript* parent,
                             ScriptObjectList* objects) override {
    Log().push_back(std::string(kName) + " elements " + CodeOf(data->GetDesiredType()) + " of " +
                    TypeOf(parent));
    InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
    // The values are 10, 20 and 30, so an element's ID cannot be mistaken for its position: index
    // 1 has ID 20. The objects are of type 'TOth' whatever type was requested; the requested one
    // appears in the log.
    for (int32 i = 1; i <= 3; ++i)
      objects->push_back(InterfacePtr<IScript>(utils->CreateProxyScriptObject(
          data->GetRequestContext(), kProxyScriptBoss, kOtherType, parent, i * 10)));
    return kSuccess;
  }

 private:
  // Holds a default ScriptData until the first set. A script that sets "last" and reads it back
  // relies on the same provider instance serving both requests.
  ScriptData fLastSet;
};

// A preference provider: "pref" on 'TBas' gives an object of type 'TOth' whose "ID  " it serves.
class TestPrefsProvider final : public PrefsScriptProvider {
 public:
  // The type and code given here must match the "preferences" entry in kTestDefinitions, which
  // points at this provider's class.
  explicit TestPrefsProvider(IQRBoss* boss) : PrefsScriptProvider(boss) {
    DefinePreference(kOtherType, Code("pref"));
  }
};

// A singleton provider: "sing" on 'TDer' gives the one object of type 'TOth' under it.
class TestSingletonProvider final : public SingletonScriptProvider {
 public:
  // Must agree with the "singletons" entry in kTestDefinitions. Unlike a preference, a singleton
  // also names the class its object is made from.
  explicit TestSingletonProvider(IQRBoss* boss) : SingletonScriptProvider(boss) {
    DefineSingleton(kOtherType, Code("sing"), kProxyScriptBoss);
  }
};

// Pairs each implementation with a class that offers it as kScriptProviderIID. A new provider
// needs both entries here, and its class number in kTestDefinitions.
inline hostkernel::DefinitionSet ProviderClasses() {
  hostkernel::DefinitionSet set;
  set.source = "script tests";
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<RecordingProvider<0>>(kBaseProviderImpl, "BaseProvider"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<RecordingProvider<1>>(kDerivedProviderImpl, "DerivedProvider"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<TestPrefsProvider>(kPrefsProviderImpl, "PrefsProvider"));
  set.classes.push_back(
      {kBaseProviderBoss, "kTestBaseProviderBoss", {}, {{kScriptProviderIID, kBaseProviderImpl}}});
  set.classes.push_back(
      {kDerivedProviderBoss, "kTestDerivedProviderBoss", {}, {{kScriptProviderIID, kDerivedProviderImpl}}});
  set.classes.push_back(
      {kPrefsProviderBoss, "kTestPrefsProviderBoss", {}, {{kScriptProviderIID, kPrefsProviderImpl}}});
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<TestSingletonProvider>(kSingletonProviderImpl, "SingletonProvider"));
  set.classes.push_back({kSingletonProviderBoss,
                         "kTestSingletonProviderBoss",
                         {},
                         {{kScriptProviderIID, kSingletonProviderImpl}}});
  return set;
}

// The test types: properties "prop" and "ro  " and "fail" and "last" on 'TBas' (base provider),
// "prop" again on 'TDer' (derived provider: it overrides), "only" on 'TDer'; methods "meth" on 'TBas'
// with parameters parA (integer), parB (enumeration), parC (file) and "need" (parA required);
// elements 'TOth' of 'TBas' (creatable); the preference "pref" of 'TBas'.
inline constexpr std::string_view kTestDefinitions = R"({
  "types": [
    {"code": "TBas", "name": "testBase"},
    {"code": "TDer", "name": "testDerived", "base": "TBas"},
    {"code": "TOth", "name": "testOther"}
  ],
  "properties": [
    {"code": "prop", "name": "prop", "of": ["TBas"], "provider": 2133852176},
    {"code": "ro  ", "name": "readOnly", "of": ["TBas"], "access": "read", "provider": 2133852176},
    {"code": "fail", "name": "failing", "of": ["TBas"], "provider": 2133852176},
    {"code": "last", "name": "last", "of": ["TBas"], "provider": 2133852176},
    {"code": "prop", "name": "prop", "of": ["TDer"], "provider": 2133852177},
    {"code": "only", "name": "only", "of": ["TDer"], "provider": 2133852177},
    {"code": "ID  ", "name": "id", "of": ["TOth"], "provider": 2133852176}
  ],
  "methods": [
    {"code": "meth", "name": "meth", "of": ["TBas"], "provider": 2133852176, "parameters": [
      {"code": "parA", "name": "a", "value": "integer"},
      {"code": "parB", "name": "b", "value": "enumeration"},
      {"code": "parC", "name": "c", "value": "file"}]},
    {"code": "need", "name": "need", "of": ["TBas"], "provider": 2133852176, "parameters": [
      {"code": "parA", "name": "a", "required": true}]}
  ],
  "elements": [
    {"type": "TOth", "name": "others", "of": ["TBas"], "provider": 2133852176, "create": {"parameters": [
      {"code": "parA", "name": "a"}]}}
  ],
  "preferences": [
    {"code": "pref", "name": "pref", "type": "TOth", "of": ["TBas"], "provider": 2133852178}
  ],
  "singletons": [
    {"code": "sing", "name": "single", "type": "TOth", "of": ["TDer"], "provider": 2133852179}
  ],
  "enumerations": [
    {"code": "enOn", "name": "switchedOn"}
  ]
})";

class ScriptTest : public ::testing::Test {
 protected:
  // The steps build on each other: a working session, then the provider classes, then the
  // definitions that refer to those classes by number. A failed ASSERT leaves this function at
  // once, so fDefinitions may still be null when TearDown runs; resetting it then does nothing.
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    const hostkernel::Status defined = hostkernel::ApplyDefinitions(ProviderClasses());
    ASSERT_TRUE(defined.ok()) << defined.message;
    hostscript::DefinitionFile file;
    const hostkernel::Status parsed =
        hostscript::ParseScriptDefinitions(kTestDefinitions, "test definitions", &file);
    ASSERT_TRUE(parsed.ok()) << parsed.message;
    // The definitions stay applied as long as this object lives. Its constructor cannot return an
    // error, hence the status check that follows.
    fDefinitions = std::make_unique<hostscript::ScopedScriptDefinitions>(std::move(file));
    ASSERT_TRUE(fDefinitions->status().ok()) << fDefinitions->status().message;
    // Cleared last, so a test starts with an empty log even if the setup itself caused requests.
    Log().clear();
  }
  // Drops the definitions while the session still exists, since fSession lives until the fixture
  // is destroyed.
  void TearDown() override { fDefinitions.reset(); }

  // A proxy script object of `type` (parent: the application).
  static InterfacePtr<IScript> Make(ScriptID type, int32 value = 0) {
    // Needs the session, so call it from a test body or after SetUp. `value` goes in the same
    // argument that AppendAllObjects fills with 10, 20 and 30.
    InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
    return InterfacePtr<IScript>(
        utils->CreateProxyScriptObject(ScriptInfo(), kProxyScriptBoss, type, nullptr, value));
  }

  // Declared before fDefinitions so that it is built first and destroyed last.
  hostkernel::ScopedSession fSession;
  std::unique_ptr<hostscript::ScopedScriptDefinitions> fDefinitions;
};

}  // namespace scripttest

// GoogleTest finds this function through the namespace of ScriptData, so it has to stay outside
// scripttest. The switch has no default: a type not listed prints nothing.
inline void PrintTo(const ScriptData& d, std::ostream* os) {
  switch (d.GetType()) {
    case ScriptData::kEmpty:
      *os << "empty";
      return;
    case ScriptData::kBoolean:
      *os << (d.GetBoolean() ? "true" : "false");
      return;
    // The three integer widths print alike, so a mismatch in width alone does not show in the
    // text. If the conversion fails, n keeps its 0.
    case ScriptData::kShortInt:
    case ScriptData::kInt32:
    case ScriptData::kInt64: {
      int64 n = 0;
      (void)d.GetInt64(&n);
      *os << n;
      return;
    }
    // The suffix keeps kinds apart that compare unequal: the real 3 prints as "3r", the integer as
    // "3" and a unit as "3u".
    case ScriptData::kReal:
      *os << d.GetReal() << "r";
      return;
    case ScriptData::kUnit:
      *os << d.GetReal() << "u";
      return;
    case ScriptData::kString:
      *os << '"' << d.GetQRString().GetUTF8String() << '"';
      return;
    case ScriptData::kEnumeration:
      *os << "enum " << hostscript::CodeText(d.GetEnumeration());
      return;
    case ScriptData::kFile:
      *os << "file " << d.GetFile().GetPathString();
      return;
    // Prints the class number alone, so two different objects of one class look the same in a
    // failure message.
    case ScriptData::kObject:
      *os << "object " << d.GetObjectClass().Get();
      return;
    case ScriptData::kList: {
      *os << "[";
      // Nested lists and records recurse through this function. The separator follows the last
      // item too: a list of 1 and 2 prints as "[1, 2, ]".
      for (const ScriptData& item : d.GetList()) {
        PrintTo(item, os);
        *os << ", ";
      }
      *os << "]";
      return;
    }
    case ScriptData::kRecord: {
      *os << "{";
      for (const auto& [code, value] : d.GetRecord()) {
        *os << hostscript::CodeText(code) << ": ";
        PrintTo(value, os);
        *os << ", ";
      }
      *os << "}";
      return;
    }
  }
}
