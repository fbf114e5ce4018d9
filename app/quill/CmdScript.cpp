// `quill script FILE.qjs [ARG...]`: runs a script against the session (its arguments are the list
// `args`), prints what it returns, and closes whatever it left open. Exit 0 when the script ran to its
// end; 1 when it ended with an error, whose number and text are written; 3 when the file cannot be
// read.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "Host.h"
#include "Scripting.h"
#include "book/BookModel.h"
#include "document/DocumentModel.h"
#include "host/IBookContent.h"
#include "host/IBookList.h"
#include "host/IScript.h"
#include "host/IScriptUtils.h"
#include "host/InterfacePtr.h"
#include "host/ScriptCodes.h"
#include "host/Session.h"
#include "script/ScriptDefinitions.h"

namespace quill {
namespace {

// How deep a printed result is shown before "..." stands for the rest.
constexpr int kMaxPrintDepth = 16;

// Appends the text of one value to `out` and calls itself for list items and record properties, so
// a nested result grows in a single string. RunScript passes depth 0 for the result itself.
// Strings are added raw, without quotes or escapes, because RunScript escapes the finished text
// line by line as it prints it.
void Describe(const ScriptData& value, int depth, std::string* out) {
  // The test is strictly greater, so depths 0 to 16 are written out and a value at depth 17
  // becomes "...". It also bounds the recursion.
  if (depth > kMaxPrintDepth) {
    *out += "...";
    return;
  }
  switch (value.GetType()) {
    case ScriptData::kEmpty:
      *out += "undefined";
      return;
    case ScriptData::kBoolean:
      *out += value.GetBoolean() ? "true" : "false";
      return;
    case ScriptData::kShortInt:
    case ScriptData::kInt32:
    case ScriptData::kInt64: {
      int64 n = 0;
      (void)value.GetInt64(&n);
      *out += std::to_string(n);
      return;
    }
    // Seventeen significant digits are enough to read a double back unchanged. The price is that
    // 0.1 prints as 0.10000000000000001, while 0.5 stays 0.5.
    case ScriptData::kReal:
    case ScriptData::kUnit: {
      char text[64];
      std::snprintf(text, sizeof(text), "%.17g", value.GetReal());
      *out += text;
      return;
    }
    case ScriptData::kString:
      *out += value.GetQRString().GetUTF8String();
      return;
    case ScriptData::kEnumeration:
      *out += hostscript::CodeText(value.GetEnumeration());
      return;
    case ScriptData::kFile:
      *out += value.GetFile().GetPathString();
      return;
    case ScriptData::kObject: {
      InterfacePtr<IScript> object(static_cast<IScript*>(value.QueryObject(kScriptIID)));
      if (!object) {
        *out += "null";
        return;
      }
      // The type's name comes from the current script definitions; a type they do not list is
      // shown by the text of its code instead.
      const hostscript::TypeDef* type =
          hostscript::CurrentScriptDefinitions()->FindType(object->GetObjectType(ScriptInfo()));
      *out +=
          "[object " + (type ? type->name : hostscript::CodeText(object->GetObjectType(ScriptInfo()))) + "]";
      return;
    }
    case ScriptData::kList: {
      *out += "[";
      const ScriptData::List& items = value.GetList();
      // The separator goes before each item but the first, so an empty list prints "[]" and the
      // numbers 1 and 2 print "[1, 2]". Records below follow the same pattern.
      for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) *out += ", ";
        Describe(items[i], depth + 1, out);
      }
      *out += "]";
      return;
    }
    case ScriptData::kRecord: {
      *out += "{";
      const ScriptData::Record& properties = value.GetRecord();
      for (size_t i = 0; i < properties.size(); ++i) {
        if (i > 0) *out += ", ";
        *out += hostscript::CodeText(properties[i].first) + ": ";
        Describe(properties[i].second, depth + 1, out);
      }
      *out += "}";
      return;
    }
  }
}

// The books and documents a script opened close before the host shuts down.
void CloseWhatIsOpen() {
  hostdoc::CloseAllDocuments();
  InterfacePtr<IBookList> books(GetExecutionContextSession(), kBookListIID);
  // The current book is asked for again on each pass, since closing one changes the answer.
  // Without a book list the pointer is nil and the loop never starts.
  while (InterfacePtr<IBookContent> book{books ? books->QueryCurrentBook() : nullptr}) {
    IBookContent* raw = book.get();
    // This reference is dropped before the close, so CloseBook runs with none held here; `raw`
    // then counts on another owner keeping the book alive.
    book.reset();
    // A book that fails to close could stay the current one, and going on would then ask for it
    // forever.
    if (!hostbook::CloseBook(raw).ok()) break;
  }
}

// Relies on CheckArgs having run: operands[0] exists because the registration asks for at least
// one operand, and call.host is set because it asks for a host.
int RunScript(Invocation& call) {
  const std::string& file = call.parsed.operands[0];
  if (!CheckInputFile(call, file)) return kExitInput;
  SetUpScripting(*call.host);
  ScriptData::List arguments;
  // Operand 0 is the script itself, so the arguments start at 1. Each is passed as a string: for
  // `quill script a.qjs 5` the script gets "5", not a number.
  for (size_t i = 1; i < call.parsed.operands.size(); ++i)
    arguments.push_back(ScriptData::String(QRString(call.parsed.operands[i])));
  const ScriptData record =
      ScriptData::RecordOf({{ScriptCodes::kArgumentsProperty, ScriptData::ListOf(std::move(arguments))}});
  InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
  if (!utils) {
    std::fprintf(call.err, "quill: the host has no script engine\n");
    return kExitInput;
  }
  const std::filesystem::path absolute = std::filesystem::absolute(file);
  ScriptData result;
  QRString errorText;
  void* reserved = nullptr;
  const ErrorCode e = utils->RunScript(nullptr, ScriptData::File(QLFile(absolute)), record, &result,
                                       &errorText, 0, 0, ScriptID(), QRString(""), &reserved);
  std::string shown;
  // An empty result prints nothing at all; "undefined" appears only for an empty value inside a
  // list or record. The text is made here because describing an object queries it, which has to
  // happen before its document or book is closed.
  if (e == kSuccess && !result.IsEmpty()) Describe(result, 0, &shown);
  // Lets go of whatever objects the result holds before the documents and books behind them are
  // closed.
  result = ScriptData();
  CloseWhatIsOpen();
  if (e == kScriptFileError) {
    std::fprintf(call.err, "quill: %s\n", ShownMessage(errorText.GetUTF8String()).c_str());
    return kExitInput;
  }
  if (e != kSuccess) {
    std::fprintf(call.err, "quill: %s: error %d: %s\n", Shown(file).c_str(), int(e),
                 ShownMessage(errorText.GetUTF8String()).c_str());
    return kExitProblems;
  }
  // Each line escaped on its own, so that a result of several lines prints as lines.
  size_t start = 0;
  // `end` is the next newline or, when find answers npos, the end of the text. For "a\nb" (size 3)
  // the passes cover 0 to 1 and 2 to 3, then start is 4 and the loop ends. A trailing newline
  // gives one more, empty line, because start may equal the size.
  while (!shown.empty() && start <= shown.size()) {
    const size_t end = std::min(shown.find('\n', start), shown.size());
    std::fprintf(call.out, "%s\n", Shown(std::string_view(shown).substr(start, end - start)).c_str());
    start = end + 1;
  }
  return kExitOk;
}

// The largest size_t as maxOperands means no count can exceed it, so the empty tooMany text is
// never shown.
const CommandRegistration gScript{{.name = "script",
                                   .usage = "FILE.qjs [ARG...]",
                                   .summary = "run a script against the session and print what it returns",
                                   .needsHost = NeedsHost::kYes,
                                   .run = &RunScript,
                                   .minOperands = 1,
                                   .maxOperands = size_t(-1),
                                   .tooFew = "script needs a script file",
                                   .tooMany = ""}};

}  // namespace
}  // namespace quill
