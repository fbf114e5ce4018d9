// IDs of different roles never mix at compile time, though they may carry the same number.
#include <gtest/gtest.h>

#include <type_traits>

#include "host/IDs.h"
#include "host/Session.h"

namespace {

static_assert(!std::is_convertible_v<ClassID, IID>);
static_assert(!std::is_convertible_v<IID, ClassID>);
static_assert(!std::is_convertible_v<IID, ImplementationID>);
static_assert(!std::is_convertible_v<ImplementationID, IID>);
static_assert(!std::is_convertible_v<ServiceID, ClassID>);
static_assert(!std::is_convertible_v<PluginID, ImplementationID>);
static_assert(!std::is_convertible_v<MessageID, IID>);
static_assert(!std::is_convertible_v<uint32, ClassID>);  // a bare number needs its role named
static_assert(!std::is_convertible_v<ClassID, uint32>);

template <class A, class B>
concept Comparable = requires(A a, B b) {
  a == b;
};
static_assert(Comparable<ClassID, ClassID>);
static_assert(!Comparable<ClassID, IID>);
static_assert(!Comparable<ImplementationID, ServiceID>);

template <class A, class B>
concept CanCreate = requires(A a, B b) {
  CreateObject(a, b);
};
static_assert(CanCreate<ClassID, IID>);
static_assert(!CanCreate<IID, ClassID>);
static_assert(!CanCreate<ClassID, ImplementationID>);
static_assert(!CanCreate<uint32, uint32>);

TEST(IDsTest, OneNumberInSeveralRolesStaysApart) {
  // 80390 names an interface, an implementation and a class; each keeps its number and its role.
  constexpr IID iid{80390};
  constexpr ImplementationID impl{80390};
  constexpr ClassID cls{80390};
  EXPECT_EQ(iid.Get(), impl.Get());
  EXPECT_EQ(cls.Get(), 80390u);
  EXPECT_FALSE(ClassID{}.IsValid());
  EXPECT_LT(ClassID{2}, ClassID{3});
}

}  // namespace
