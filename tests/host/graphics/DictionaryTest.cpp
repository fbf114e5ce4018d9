// Dictionaries: values kept with their own retain and release, replaced and removed, graphics objects
// stored as values, everything released with the dictionary.
#include "graphics/Dictionary.h"

#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"

namespace {

using namespace qgm;

class DictionaryTest : public gfxtest::GraphicsTest {};

struct Counted {
  int count = 1;
};
void Retain(void* v) { ++static_cast<Counted*>(v)->count; }
void Drop(void* v) { --static_cast<Counted*>(v)->count; }

TEST_F(DictionaryTest, ValuesAreRetainedOnSetAndReleasedWhenReplacedRemovedOrTheDictionaryGoes) {
  Counted a, b;
  {
    Ref<Dictionary> d = Dictionary::Make();
    d->Set(Atom::Make("shape_info"), &a, &Retain, &Drop);
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(d->Get("shape_info"), &a);
    EXPECT_EQ(d->Get("other"), nullptr);
    d->Set(Atom::Make("shape_info"), &b, &Retain, &Drop);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(d->Count(), 1);
    d->Set(Atom::Make("second"), &a, &Retain, &Drop);
    EXPECT_TRUE(d->Remove("second"));
    EXPECT_FALSE(d->Remove("second"));
    EXPECT_EQ(a.count, 1);
  }
  EXPECT_EQ(b.count, 1);
}

TEST_F(DictionaryTest, GraphicsObjectsStoredAsValuesLiveAsLongAsTheDictionary) {
  Ref<Dictionary> d = Dictionary::Make();
  Ref<Atom> atom = Atom::Make("opi");
  d->SetObject("opi", atom.get());
  EXPECT_EQ(atom->RefCount(), 2);
  EXPECT_EQ(d->GetObject("opi"), atom.get());
  Counted c;
  d->Set(Atom::Make("info"), &c, &Retain, &Drop);
  // A value stored with other operations is not a graphics object.
  EXPECT_EQ(d->GetObject("info"), nullptr);
  d = nullptr;
  EXPECT_EQ(atom->RefCount(), 1);
  EXPECT_EQ(c.count, 1);
}

}  // namespace
