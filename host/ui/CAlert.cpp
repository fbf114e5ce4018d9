// Alerts: recorded, handed to the sink, modal ones answered from the queue or by their default.
#include "host/CAlert.h"

#include <deque>
#include <mutex>

namespace {

// The mutex guards the other three members; answers is used first in, first out.
struct AlertState {
  std::mutex mutex;
  std::vector<AlertRecorder::Record> records;
  std::deque<int16> answers;
  std::function<void(const AlertRecorder::Record&)> sink;
};

AlertState& State() {
  static AlertState* s = new AlertState;  // alerts may be shown while statics are torn down
  return *s;
}

// Translates a copy, since the caller's string is const, and leaves alone one that is already
// translated or not translatable.
std::string ShownText(const QRString& text) {
  QRString shown = text;
  if (shown.IsTranslatable() && !shown.HasTranslated()) shown.Translate();
  return shown.GetUTF8String();
}

void Show(AlertRecorder::Record record) {
  std::function<void(const AlertRecorder::Record&)> sink;
  {
    AlertState& s = State();
    std::lock_guard lock(s.mutex);
    s.records.push_back(record);
    // Copied under the lock but called after its release, so a sink may itself use AlertRecorder:
    // the mutex is not recursive, and a second lock by the same thread would hang.
    sink = s.sink;
  }
  if (sink) sink(record);
}

}  // namespace

void CAlert::ErrorAlert(const QRString& message) { Show({Kind::kError, ShownText(message), {}, 0}); }
void CAlert::WarningAlert(const QRString& message) { Show({Kind::kWarning, ShownText(message), {}, 0}); }
void CAlert::InformationAlert(const QRString& message) { Show({Kind::kInformation, ShownText(message), {}, 0}); }

int16 CAlert::ModalAlert(const QRString& message, const QRString& button1, const QRString& button2,
                         const QRString& button3, int16 defaultButton, int16 cancelButton) {
  AlertRecorder::Record record{Kind::kModal, ShownText(message), {}, 0};
  for (const QRString* b : {&button1, &button2, &button3}) {
    if (b->IsEmpty()) break;  // buttons are given from the first on
    record.buttons.push_back(ShownText(*b));
  }
  // A queued answer takes precedence over the default and is used up even if it then proves out of
  // range. The block below must end before Show, which locks the same mutex.
  int16 answer = defaultButton;
  {
    AlertState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.answers.empty()) {
      answer = s.answers.front();
      s.answers.pop_front();
    }
  }
  // Buttons count from 1, so with two of them an answer of 3 gives cancelButton.
  if (answer < 1 || answer > int16(record.buttons.size())) answer = cancelButton;
  // Set before Show, so that the stored record and the sink both carry the answer.
  record.answer = answer;
  Show(record);
  return answer;
}

namespace AlertRecorder {

std::vector<Record> GetRecords() {
  std::lock_guard lock(State().mutex);
  return State().records;
}

// The sink stays set; only the records and the unused answers go.
void Clear() {
  std::lock_guard lock(State().mutex);
  State().records.clear();
  State().answers.clear();
}

void QueueModalAnswer(int16 button) {
  std::lock_guard lock(State().mutex);
  State().answers.push_back(button);
}

int32 GetQueuedAnswerCount() {
  std::lock_guard lock(State().mutex);
  return int32(State().answers.size());
}

void SetSink(std::function<void(const Record&)> sink) {
  std::lock_guard lock(State().mutex);
  State().sink = std::move(sink);
}

}  // namespace AlertRecorder
