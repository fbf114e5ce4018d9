// Reading and writing the text sections of a .qdoc file: "stories", "styles", "text" and the
// "textFrame" of text frame items. The document reader calls these at its places; a fault comes back
// as the JSON pointer of the place and what is wrong with it, so that the reader refuses the whole
// file with one message. Host-internal.
#pragma once

#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "document/DocumentFile.h"
#include "document/JsonView.h"

namespace qdoc {

struct TextFault {
  std::string path;
  std::string what;
};

struct TextReadContext {
  // Reads the UID `value` of member `key` of the object at `path` and claims it; refuses (by throwing)
  // a UID that is no number of the range or is used twice.
  std::function<uint32_t(const JsonView& value, const std::string& path, std::string_view key)> claimUid;
  std::unordered_set<std::string> swatches;
  // Reads the page item of an inline at `path` as the document reads nested items.
  std::function<Item(const JsonView& value, const std::string& path)> readItem;
  // Filled by the reader: the ids of the stories, viewing the parsed text (the document reader
  // checks the stories its frames name against them).
  std::unordered_set<std::string_view> storyIds;
};

// A text frame of a spread or master with its place in the file: the section ("/masters" or
// "/spreads"), the spread's index and the indexes of the item and its parents. The document reader
// notes each as it reads it; the place is spelled out only for a message.
struct TextFrameAt {
  const Item* item = nullptr;
  const char* section = "";
  size_t spread = 0;
  boost::container::small_vector<uint32_t, 4> indexes;

  std::string Path() const;
};

// Reads "text", "styles" and "stories" of the top-level object into `doc`, in that order (runs name
// styles and conditions). Nothing is changed on a fault.
std::optional<TextFault> ReadTextSections(const JsonView& root, TextReadContext& context, DocumentFile* doc);
// The "textFrame" object of a text frame item at `path` into `frame`.
std::optional<TextFault> ReadTextFrame(const JsonView& settings, const std::string& path, TextFrame* frame);
// Checks what needs the whole file: each story's frames form one thread (positions given for all
// of them or none, each once), object styles named by frames exist. `frames`: the text frames of the
// masters and then the spreads, in the order of the file.
std::optional<TextFault> CheckTextFrames(const DocumentFile& doc, const std::vector<TextFrameAt>& frames);

// Adds "text", "styles" and "stories" to the top-level object; `writeItem` writes an inline's item.
void WriteTextSections(const DocumentFile& doc, nlohmann::ordered_json& top,
                       const std::function<nlohmann::ordered_json(const Item&)>& writeItem);
// The "textFrame" of an item; nothing when every setting is the default.
void WriteTextFrame(const TextFrame& frame, nlohmann::ordered_json& item);

}  // namespace qdoc
