// The session's draw-event dispatcher: registration kept once per handler and event, calls in
// priority order until a handler answers, and handlers that unregister others while being called.
#include <gtest/gtest.h>

#include "DrawTestSupport.h"

namespace drawtest {
namespace {

class DrawEventDispatcherTest : public DrawTest {};

// Answers as told and notes its calls in a shared list.
class Named final : public IDrwEvtHandler {
 public:
  Named(std::string name, std::vector<std::string>* calls, bool answer = false)
      : fName(std::move(name)), fCalls(calls), fAnswer(answer) {}
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  void AddRef() const override { ++refs; }
  void Release() const override { --refs; }
  void RegisterHandler(IDrwEvtDispatcher*) override {}
  void UnregisterHandler(IDrwEvtDispatcher*) override {}
  bool16 HandleDrawEvent(DrawEventID e, DrawEventData*) override {
    fCalls->push_back(fName);
    if (drop) Dispatcher()->UnregisterHandler(e, drop);
    return fAnswer;
  }
  mutable int refs = 0;
  IDrwEvtHandler* drop = nullptr;

 private:
  std::string fName;
  std::vector<std::string>* fCalls;
  bool fAnswer;
};

TEST_F(DrawEventDispatcherTest, RegistrationIsIdempotentAndCallsGoInPriorityOrder) {
  IDrwEvtDispatcher* d = Dispatcher();
  ASSERT_TRUE(d);
  std::vector<std::string> calls;
  Named a("a", &calls), b("b", &calls), c("c", &calls, true), late("late", &calls);
  const DrawEventID e{10518};
  d->RegisterHandler(e, &b, 2);
  d->RegisterHandler(e, &a, 1);
  d->RegisterHandler(e, &a, 7);  // already registered: stays at priority 1, counted once
  d->RegisterHandler(e, &c, 2);
  d->RegisterHandler(e, &late, 3);
  EXPECT_EQ(d->GetHandlerCount(e), 4);
  EXPECT_EQ(a.refs, 1);
  // Priority 1, then the two of priority 2 in registration order; c answers, so `late` is not called.
  EXPECT_TRUE(d->DispatchDrawEvent(e, nullptr));
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
  for (Named* h : {&a, &b, &c, &late}) d->UnregisterHandler(e, h);
  d->UnregisterHandler(e, &a);
  EXPECT_EQ(a.refs, 0);
  EXPECT_EQ(d->GetHandlerCount(e), 0);
  EXPECT_FALSE(d->DispatchDrawEvent(e, nullptr));
}

TEST_F(DrawEventDispatcherTest, AHandlerUnregisteredDuringTheCallIsNotCalledAfterIt) {
  IDrwEvtDispatcher* d = Dispatcher();
  std::vector<std::string> calls;
  Named first("first", &calls), second("second", &calls);
  first.drop = &second;
  const DrawEventID e{10502};
  d->RegisterHandler(e, &first, 1);
  d->RegisterHandler(e, &second, 1);
  EXPECT_FALSE(d->DispatchDrawEvent(e, nullptr));
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  d->UnregisterHandler(e, &first);
  EXPECT_EQ(second.refs, 0);
}

}  // namespace
}  // namespace drawtest
