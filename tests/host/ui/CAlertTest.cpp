// Alerts: the record, the sink, and the answers of modal alerts.
#include "host/CAlert.h"

#include <gtest/gtest.h>

namespace {

class CAlertTest : public ::testing::Test {
 protected:
  CAlertTest() { AlertRecorder::Clear(); }
  ~CAlertTest() override {
    AlertRecorder::SetSink({});
    AlertRecorder::Clear();
  }
};

TEST_F(CAlertTest, EveryAlertIsRecordedWithItsKindAndTextAndReachesTheSink) {
  // Three kinds, in order, with their texts; the sink sees the same records as they are shown.
  std::vector<std::string> sunk;
  AlertRecorder::SetSink([&](const AlertRecorder::Record& r) { sunk.push_back(r.text); });
  CAlert::ErrorAlert(QRString("The file could not be written."));
  CAlert::WarningAlert(QRString("The profile is in use."));
  CAlert::InformationAlert(QRString("Done."));
  const auto records = AlertRecorder::GetRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].kind, CAlert::Kind::kError);
  EXPECT_EQ(records[0].text, "The file could not be written.");
  EXPECT_EQ(records[1].kind, CAlert::Kind::kWarning);
  EXPECT_EQ(records[2].kind, CAlert::Kind::kInformation);
  EXPECT_EQ(sunk, (std::vector<std::string>{"The file could not be written.", "The profile is in use.", "Done."}));
}

TEST_F(CAlertTest, AKeyWithoutTranslationIsShownAsTheKey) {
  // A translatable key that no table knows is shown as it stands.
  CAlert::WarningAlert(QRString("kNoSuchAlertKeyAnywhere", QRString::TranslateDuringCall::kNo));
  EXPECT_EQ(AlertRecorder::GetRecords().at(0).text, "kNoSuchAlertKeyAnywhere");
}

TEST_F(CAlertTest, ModalAlertsTakeTheirAnswersFromTheQueueElseTheDefault) {
  // Table: queued answer (0 = none) with two buttons, default 1, cancel 2 -> the answer.
  struct Case {
    int16 queued;
    int16 answer;
  };
  const Case cases[] = {{2, 2}, {1, 1}, {0, 1}, {5, 2}, {-1, 2}};
  for (const Case& c : cases) {
    AlertRecorder::Clear();
    if (c.queued != 0) AlertRecorder::QueueModalAnswer(c.queued);
    const int16 answer = CAlert::ModalAlert(QRString("Save the linked document?"), QRString("Save"),
                                            QRString("Don't Save"), QRString(), 1, 2);
    EXPECT_EQ(answer, c.answer) << c.queued;
    const auto records = AlertRecorder::GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, CAlert::Kind::kModal);
    EXPECT_EQ(records[0].buttons, (std::vector<std::string>{"Save", "Don't Save"}));
    EXPECT_EQ(records[0].answer, c.answer);
    EXPECT_EQ(AlertRecorder::GetQueuedAnswerCount(), 0);
  }
}

TEST_F(CAlertTest, QueuedAnswersAreUsedFirstInFirstOut) {
  // Two queued answers serve two alerts in order; the third alert takes its default.
  AlertRecorder::QueueModalAnswer(3);
  AlertRecorder::QueueModalAnswer(1);
  const QRString a("A"), b("B"), c("C");
  EXPECT_EQ(CAlert::ModalAlert(QRString("first"), a, b, c, 2, 3), 3);
  EXPECT_EQ(CAlert::ModalAlert(QRString("second"), a, b, c, 2, 3), 1);
  EXPECT_EQ(CAlert::ModalAlert(QRString("third"), a, b, c, 2, 3), 2);
}

}  // namespace
