// The host's alerts. The stand-in records every alert (tests read the record), hands it to a sink
// (quill prints it on standard error) and answers modal alerts from a queue of answers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/QRString.h"

class QUILL_HOST_API CAlert {
 public:
  enum class Kind : int32 { kError = 1, kWarning = 2, kInformation = 3, kModal = 4 };

  // Keys are translated when shown; a translated or non-translatable text is shown as it is.
  static void ErrorAlert(const QRString& message);
  static void WarningAlert(const QRString& message);
  static void InformationAlert(const QRString& message);
  // Shows `message` with up to three buttons (null or empty texts are no button) and answers the
  // number of the button pressed, 1 for the first: the next queued answer when there is one, else
  // `defaultButton`. An answer that names no button counts as `cancelButton`.
  static int16 ModalAlert(const QRString& message, const QRString& button1, const QRString& button2,
                          const QRString& button3, int16 defaultButton, int16 cancelButton);
};

namespace AlertRecorder {

struct Record {
  CAlert::Kind kind;
  // The shown text (translated), UTF-8.
  std::string text;
  // Modal alerts: the button texts, and the answer given.
  std::vector<std::string> buttons;
  int16 answer = 0;
};

QUILL_HOST_API std::vector<Record> GetRecords();
// Forgets the records and the queued answers.
QUILL_HOST_API void Clear();
// The answer of the next modal alert (first queued, first used).
QUILL_HOST_API void QueueModalAnswer(int16 button);
QUILL_HOST_API int32 GetQueuedAnswerCount();
// Called with every alert as it is shown; empty removes the sink.
QUILL_HOST_API void SetSink(std::function<void(const Record&)> sink);

}  // namespace AlertRecorder
