// Which font technologies need a permission test before a font is copied.
#include "host/IFontUtils.h"
#include "host/IQRFont.h"
#include "host/Session.h"
#include "host/font/FontTestSupport.h"

namespace fonttest {
namespace {

class FontUtilsTest : public FontFixture {};

struct TechnologyCase {
  int8 technology;
  bool16 needsTest;
};

TEST_F(FontUtilsTest, TrueTypeAndOpenTypeNeedAPermissionTest) {
  // Fonts that carry embedding permissions (TrueType and OpenType) are tested; the others are not.
  const TechnologyCase cases[] = {
      {IQRFont::kTechType1, kFalse},
      {IQRFont::kTechTrueType, kTrue},
      {IQRFont::kTechCID, kFalse},
      {IQRFont::kTechComposite, kFalse},
      {IQRFont::kTechOCF, kFalse},
      {IQRFont::kTechOCFComposite, kFalse},
      {IQRFont::kTechOpenTypeType1, kTrue},
      {IQRFont::kTechOpenTypeCID, kTrue},
      {IQRFont::kTechOpenTypeTrueType, kTrue},
      {IQRFont::kTechUnknown, kFalse},
  };
  InterfacePtr<IFontUtils> utils(UtilsBoss::QueryUtils<IFontUtils>());
  ASSERT_TRUE(utils);
  for (const TechnologyCase& c : cases) {
    SCOPED_TRACE(int(c.technology));
    EXPECT_EQ(utils->NeedsPermissionTest(c.technology), c.needsTest);
  }
}

}  // namespace
}  // namespace fonttest
