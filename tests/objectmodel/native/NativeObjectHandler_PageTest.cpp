// The page handler: a page is described by its name, translated at once.
#include <gtest/gtest.h>

#include "NativeModelTestSession.h"
#include "objectmodel/native/NativeObjectHandler.h"
#include "objectmodel/native/NativeObjectHandlerRegistry.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

TEST(NativeObjectHandler_PageTest, DescribedByItsName) {
  // "Page ^1" is filled with the page's name; a page of no document names nothing.
  nativetest::NativeModelTestSession session;
  ASSERT_EQ(session.problem(), "");
  IDocument* doc = session.Open("scope.qdoc");
  ASSERT_NE(doc, nullptr) << session.problem();
  NativeObjectHandlerRegistry registry;
  const NativeObjectHandler* handler = registry.FindHandler(kOTPage);
  ASSERT_NE(handler, nullptr);
  struct Case {
    uint32 page;
    const char* text;
  };
  for (const Case& c : {Case{41, "Page 1"}, Case{62, "Page 3"}, Case{81, "Page 4"}}) {
    InterfacePtr<IPreflightObject> object(
        session.Service()->CreatePreflightObject(session.ID(doc, kOTPage, c.page)));
    ASSERT_TRUE(object);
    QRString text;
    handler->GetObjectDescription(&text, object);
    EXPECT_EQ(text.GetUTF8String(), c.text);
  }
  QRString text;
  handler->GetObjectDescription(&text, nullptr);
  EXPECT_EQ(text.GetUTF8String(), "Page ");
}

}  // namespace

namespace {

TEST(NativeObjectHandler_PageTest, APageOffersNoChildren) {
  // A page's items are reached through the spread layers, never through the page.
  nativetest::NativeModelTestSession session;
  ASSERT_EQ(session.problem(), "");
  IDocument* doc = session.Open("scope.qdoc");
  ASSERT_NE(doc, nullptr) << session.problem();
  InterfacePtr<IPreflightOptions> options = session.NewOptions();
  options->SetOptionPB(kTrue);
  nativetest::FakeExpansionHelper helper(session.Service(), options);
  helper.SetCurrent(session.ID(doc, kOTPage, 61));
  session.Service()->IterateChildren(&helper);
  EXPECT_TRUE(helper.children.empty());
  EXPECT_TRUE(helper.refused.empty());
}

}  // namespace
