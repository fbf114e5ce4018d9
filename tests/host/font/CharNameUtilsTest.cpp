// The character-naming utilities name code points as Unicode does.
#include "host/ICharNameUtils.h"
#include "host/Session.h"
#include "host/font/FontTestSupport.h"

namespace fonttest {
namespace {

class CharNameUtilsTest : public FontFixture {};

struct NameCase {
  uint32 codePoint;
  const char* name;
  bool16 named;
};

TEST_F(CharNameUtilsTest, NamesCodePoints) {
  // Letters and symbols by their names, controls and other unnamed code points by a label,
  // a value past U+10FFFF by nothing; the name is never a key to translate.
  const NameCase cases[] = {
      {0x41, "LATIN CAPITAL LETTER A", kTrue},
      {0xE9, "LATIN SMALL LETTER E WITH ACUTE", kTrue},
      {0x4E00, "CJK UNIFIED IDEOGRAPH-4E00", kTrue},
      {0x1F600, "GRINNING FACE", kTrue},
      {0x0A, "<control-000A>", kTrue},
      {0xE000, "<private use area-E000>", kTrue},
      {0x110000, "", kFalse},
  };
  InterfacePtr<ICharNameUtils> names(UtilsBoss::QueryUtils<ICharNameUtils>());
  ASSERT_TRUE(names);
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.codePoint);
    QRString name("stale");
    EXPECT_EQ(names->GetCharName(c.codePoint, &name), c.named);
    EXPECT_EQ(name.GetUTF8String(), c.name);
    EXPECT_FALSE(name.IsTranslatable());
  }
  EXPECT_FALSE(names->GetCharName(0x41, nullptr));
}

}  // namespace
}  // namespace fonttest
