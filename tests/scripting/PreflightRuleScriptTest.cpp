// The script object of rules keeps the script type code it is given and nothing else.
#include <gtest/gtest.h>

#include "host/IScript.h"
#include "tests/support/PlugInModuleSession.h"

namespace {

constexpr ClassID kPreflightScriptRuleScriptBoss{80415};

using PreflightRuleScriptTest = moduletest::ModuleTest;

TEST_F(PreflightRuleScriptTest, TheObjectTypeReadsBackAsSet) {
  InterfacePtr<IScript> script(
      static_cast<IScript*>(CreateObject(kPreflightScriptRuleScriptBoss, kScriptIID)));
  ASSERT_TRUE(script);
  const ScriptInfo context{1, 0, ScriptID{FourCC("JSEn")}};
  EXPECT_EQ(script->GetObjectType(context), ScriptID{});
  // A script rule's object, then a built-in rule's proxy.
  for (const ScriptID code : {ScriptID{FourCC("PFSR")}, ScriptID{FourCC("PFNR")}}) {
    script->SetObjectType(code, context);
    EXPECT_EQ(script->GetObjectType(context), code);
  }
}

}  // namespace
