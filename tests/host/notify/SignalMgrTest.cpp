// Signals: responders of the signal's service in registry order, refusals and what the sender learns.
#include "host/ISignalMgr.h"

#include "NotifyTestSupport.h"
#include "host/ErrorCode.h"

namespace notifytest {
namespace {

using Lines = std::vector<std::string>;

class SignalMgrTest : public NotifyFixture {
 protected:
  InterfacePtr<ISignalMgr> fMgr{static_cast<ISignalMgr*>(CreateObject(kTestSignalBoss, kSignalMgrIID))};
};

TEST_F(SignalMgrTest, EveryResponderOfTheServiceIsCalledInRegistryOrder) {
  // A, B and C answer the test signal in the order of their classes; the other service's is not called.
  ASSERT_TRUE(fMgr);
  EXPECT_EQ(fMgr->GetSignal(), kInvalidService);
  EXPECT_EQ(fMgr->SendSignal(kTestSignal, ISignalMgr::kReachAll), kSuccess);
  EXPECT_EQ(Log(), (Lines{"respond A to 70160", "respond B to 70160", "respond C to 70160"}));
  EXPECT_EQ(fMgr->GetSignal(), kTestSignal);
  EXPECT_EQ(fMgr->GetRefusingResponder(), kInvalidClass);
}

TEST_F(SignalMgrTest, ARefusalIsAnsweredToTheSender) {
  // Table: flags -> who is called and told of the failure; the result is the refusal's code.
  struct Case {
    int32 flags;
    Lines log;
  };
  const Case cases[] = {
      {ISignalMgr::kStopOnRefusal, {"respond A to 70160", "respond B to 70160", "failed A"}},
      {ISignalMgr::kReachAll, {"respond A to 70160", "respond B to 70160", "respond C to 70160"}},
  };
  for (const Case& c : cases) {
    Log().clear();
    Refusals()[kRespB] = 5;
    ErrorUtils::QRSetGlobalErrorCode(7);
    EXPECT_EQ(fMgr->SendSignal(kTestSignal, c.flags), 5) << c.flags;
    EXPECT_EQ(Log(), c.log) << c.flags;
    EXPECT_EQ(fMgr->GetRefusingResponder(), kRespB);
    // The sender's own error code is untouched by the responders'.
    EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), 7);
  }
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
}

TEST_F(SignalMgrTest, TheFirstOfSeveralRefusalsIsAnswered) {
  // With every responder reached, the first refusal's code and class are the answer.
  Refusals()[kRespB] = 5;
  Refusals()[kRespC] = 6;
  EXPECT_EQ(fMgr->SendSignal(kTestSignal, ISignalMgr::kReachAll), 5);
  EXPECT_EQ(fMgr->GetRefusingResponder(), kRespB);
}

TEST_F(SignalMgrTest, ASignalWithoutRespondersSucceeds) {
  // No responder registered for the service: nothing is called.
  EXPECT_EQ(fMgr->SendSignal(ServiceID{70169}, ISignalMgr::kStopOnRefusal), kSuccess);
  EXPECT_EQ(Log(), Lines{});
}

TEST_F(SignalMgrTest, AResponderKnowsItsServiceFromItsProvider) {
  // CResponder answers the service ID of the provider on its own boss.
  InterfacePtr<IResponder> responder(static_cast<IResponder*>(CreateObject(kRespOther, kResponderIID)));
  ASSERT_TRUE(responder);
  EXPECT_EQ(responder->GetResponderService(), kOtherSignal);
}

}  // namespace
}  // namespace notifytest
