// The graphic handlers: the kind of placed content a graphic offers, and how graphics are described.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NativeModelTestSession.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

class NativeObjectHandler_GraphicTest : public nativetest::PageItemsTest {};

TEST_F(NativeObjectHandler_GraphicTest, KindByItemClass) {
  // The item's class decides the one kind offered; an item of any other class offers none.
  struct Case {
    uint32 item;
    std::vector<std::string> kinds;
  };
  const Case cases[] = {
      {21, {"OTImage:21"}}, {23, {"OTPDF:23"}}, {25, {"OTEPS:25"}}, {50, {}}, {20, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Children(kOTGraphic, c.item), c.kinds) << "item " << c.item;
  // The kinds themselves have no children.
  EXPECT_EQ(Children(kOTImage, 21), (std::vector<std::string>{}));
}

TEST_F(NativeObjectHandler_GraphicTest, DescribedByFileOrEmbedding) {
  // The linked file's name, not translatable; embedded content and graphics without a file by key.
  struct Case {
    ClassID type;
    uint32 item;
    const char* text;
  };
  const Case cases[] = {
      {kOTGraphic, 21, "photo.png"},
      {kOTImage, 21, "photo.png"},
      {kOTPDF, 23, "inner.qdoc"},
      {kOTEPS, 25, "kPreflightOD_EmbeddedGraphic"},
      {kOTMedia, 50, "kPreflightOD_Graphic"},
      {kOTQLDD, 50, "kPreflightOD_Graphic"},
      {kOTEPSTextItem, 25, "kPreflightOD_Graphic"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Description(c.type, c.item), c.text) << "type " << c.type.Get() << " item " << c.item;
  QRString name;
  fSession.Service()->GetObjectDescription(&name, fSession.ID(fDoc, kOTImage, 21));
  EXPECT_FALSE(name.IsTranslatable());
}

}  // namespace
