// Reading and writing the text sections of a .qdoc file: "stories", "styles", "text" and the
// "textFrame" of text frame items. The document reader calls these at its places; a fault comes back
// as the JSON pointer of the place and what is wrong with it, so that the reader refuses the whole
// file with one message. Host-internal.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_set>

#include "document/DocumentFile.h"
#include "document/JsonView.h"

namespace qdoc {

struct TextFault {
  std::string path;
  std::string what;
};

struct TextReadContext {
  // Reads the UID `value` at `path` and claims it; refuses (by throwing) a UID that is no number of
  // the range or is used twice.
  std::function<uint32_t(const JsonView& value, const std::string& path)> claimUid;
  std::unordered_set<std::string> swatches;
};

// Reads "text", "styles" and "stories" of the top-level object into `doc`, in that order (runs name
// styles and conditions). Nothing is changed on a fault.
std::optional<TextFault> ReadTextSections(const JsonView& root, TextReadContext& context, DocumentFile* doc);
// The "textFrame" object of a text frame item at `path` into `frame`.
std::optional<TextFault> ReadTextFrame(const JsonView& settings, const std::string& path, TextFrame* frame);
// Checks what needs the whole file: each story's frames form one thread (positions given for all
// of them or none, each once), object styles named by frames exist.
std::optional<TextFault> CheckTextFrames(const DocumentFile& doc);

// Adds "text", "styles" and "stories" to the top-level object.
void WriteTextSections(const DocumentFile& doc, nlohmann::ordered_json& top);
// The "textFrame" of an item; nothing when every setting is the default.
void WriteTextFrame(const TextFrame& frame, nlohmann::ordered_json& item);

}  // namespace qdoc
