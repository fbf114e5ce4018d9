// The wax-run adornment reader (plugin/WaxRunAdornmentReader), over the adornments of the text
// rules' fixture: overprints and fonts of kenten, ruby and bullets; nothing for other objects.
#include "TextRuleTestSupport.h"
#include "host/TextIDs.h"
#include "plugin/WaxRunAdornmentReader.h"

namespace builtintest {
namespace {

class WaxRunAdornmentReaderTest : public TextRuleTest {
 protected:
  InterfacePtr<IPreflightObject> Object(const PreflightObjectID& id) {
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    InterfacePtr<IPreflightObjectModel> model(hub->QueryObjectModel());
    return InterfacePtr<IPreflightObject>(model->CreatePreflightObject(id));
  }
};

TEST_F(WaxRunAdornmentReaderTest, OverprintsAndFontsOfEachAdornment) {
  // Story 202: kenten at 16 (stroke overprinted), ruby at 28 (fill overprinted), a bullet paragraph
  // at 38 (fill overprinted).
  struct Case {
    int32 index;
    ClassID cls;
    bool fill, stroke;
    const char* font;
  } cases[] = {
      {16, kKentenAdornmentBoss, false, true, "Missing Kenten"},
      {28, kRubyAdornmentBoss, true, false, "Missing Ruby"},
      {38, kBulletAdornmentBoss, true, false, "Gone Dingbats"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    InterfacePtr<IPreflightObject> object = Object(Adornment(202, c.index, c.cls));
    ASSERT_TRUE(object);
    WaxRunAdornmentReader reader(object);
    ASSERT_TRUE(reader.IsValid());
    bool fill = !c.fill, stroke = !c.stroke;
    EXPECT_TRUE(reader.GetAdornmentOverprint(&fill, &stroke));
    EXPECT_EQ(fill, c.fill);
    EXPECT_EQ(stroke, c.stroke);
    QRString name;
    bool missing = false;
    EXPECT_TRUE(reader.GetAdornmentFontName(&name, &missing));
    EXPECT_EQ(name.GetUTF8String(), c.font);
    EXPECT_FALSE(name.IsTranslatable());
    EXPECT_TRUE(missing);
    // Either output may be left out.
    EXPECT_TRUE(reader.GetAdornmentFontName(nullptr, &missing));
    EXPECT_TRUE(reader.GetAdornmentOverprint(nullptr, nullptr));
  }
}

TEST_F(WaxRunAdornmentReaderTest, AnythingButAnAdornmentOfTheThreeClassesReadsNothing) {
  for (const PreflightObjectID& id : {RunAt(202, 0), Content(22), Adornment(202, 0, ClassID(5000))}) {
    InterfacePtr<IPreflightObject> object = Object(id);
    WaxRunAdornmentReader reader(object);
    EXPECT_FALSE(reader.IsValid());
    bool fill = true, stroke = true, missing = true;
    QRString name("left over");
    EXPECT_FALSE(reader.GetAdornmentOverprint(&fill, &stroke));
    EXPECT_FALSE(reader.GetAdornmentFontName(&name, &missing));
    EXPECT_FALSE(fill || stroke || missing);
    EXPECT_TRUE(name.IsEmpty());
  }
  WaxRunAdornmentReader none(nullptr);
  EXPECT_FALSE(none.IsValid());
  // An adornment class the run does not carry is found by no look-up.
  InterfacePtr<IPreflightObject> absent = Object(Adornment(202, 0, kKentenAdornmentBoss));
  WaxRunAdornmentReader reader(absent);
  EXPECT_TRUE(reader.IsValid());
  EXPECT_FALSE(reader.GetAdornmentFontName(nullptr, nullptr));
}

}  // namespace
}  // namespace builtintest
