// Font references of text positions keep their two pairs; a kind the host does not define names none.
#include "font/FontReference.h"
#include "host/FontNumbers.h"
#include "host/font/FontTestSupport.h"

namespace fonttest {
namespace {

class FontReferenceTest : public FontFixture {};

TEST_F(FontReferenceTest, KindsAndPairs) {
  const std::pair<int32, int32> kinds[] = {{1, 1}, {2, 2}, {0, 0}, {3, 0}, {-1, 0}};
  for (auto [given, kept] : kinds) {
    SCOPED_TRACE(given);
    InterfacePtr<IFontReference> ref(
        hostfont::MakeFontReference(given, {UID(5), "Bold"}, {UID(9), "Regular"}));
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->GetKind(), kept);
    EXPECT_EQ(ref->GetFontUID(), UID(5));
    EXPECT_EQ(ref->GetStyleName().GetUTF8String(), "Bold");
    EXPECT_EQ(ref->GetSecondFontUID(), UID(9));
    EXPECT_EQ(ref->GetSecondStyleName().GetUTF8String(), "Regular");
  }
  EXPECT_EQ(fontnum::kFontReferenceWithFallback, 1);
  EXPECT_EQ(fontnum::kFontReferenceReplaced, 2);
}

}  // namespace
}  // namespace fonttest
