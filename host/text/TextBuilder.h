// Building a document's text from the checked file (styles, conditions, variables, stories with
// what their text owns, the text settings, contents and columns of frames) and describing it back.
// The document builder calls these at its places. Host-internal.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/DocumentFile.h"
#include "font/FontModel.h"
#include "host/IDataBase.h"
#include "host/UID.h"

namespace hosttext {

// The UIDs the text sections give, with the classes of their objects.
void ListTextUIDs(const qdoc::DocumentFile& file, std::vector<std::pair<uint32, ClassID>>* out);
// The fonts the text names (runs, styles, defaults, kenten, ruby, bullets), in first-use order; the
// default font is among them when the file has stories.
std::vector<hostfont::DocumentFontSpec> FontsOfText(const qdoc::DocumentFile& file);

class TextBuilder {
 public:
  TextBuilder(const qdoc::DocumentFile& file, IDataBase* db) : fFile(file), fDB(db) {}
  // Builds an inline's page item under its inline, as the document builder builds nested items.
  using ItemBuilder = std::function<UID(const qdoc::Item& item, UID parent)>;
  // Styles, conditions, variables and stories. Answers what went wrong ("" when nothing did).
  std::string BuildContent(UID workspace, std::vector<UID>* stories, const ItemBuilder& buildItem);
  UID StoryOf(const std::string& id) const;
  // Each text frame as the document builder makes it, in file order, once its item data is filled
  // (its story among them). What threading needs of the item is kept: the item may go afterwards.
  void NoteTextFrame(const qdoc::Item& item, UID frame);
  // The contents and columns of the frames, the frames of each story in thread order, the frames
  // of tables.
  std::string FinishFrames();

 private:
  const qdoc::DocumentFile& fFile;
  IDataBase* fDB;
  // The stories by id, hashed: every text frame names one. The few stories that hold tables are
  // kept in the order of their ids as well, the order their frames are made in.
  std::unordered_map<std::string, UID> fStories;
  std::map<std::string, UID> fTableStories;
  std::map<std::string, UID> fStyles[5];
  std::map<std::string, UID> fConditions, fVariables, fAnchors;
  struct NotedFrame {
    UID uid;
    int32 thread = 0;  // the place the file gave in the story's thread
    bool threadGiven = false;
    bool hasStory = false;
  };
  std::vector<NotedFrame> fFrames;
  UID fWorkspace;
};

// The text sections of the document; `storyIds` receives the id given to each story; `describeItem`
// describes an inline's page item as the document describes nested items.
void DescribeText(IDataBase* db, qdoc::TextContent* out, std::map<UID, std::string>* storyIds,
                  const std::function<qdoc::Item(UID item)>& describeItem);
qdoc::TextFrame DescribeTextFrame(IDataBase* db, UID frame);
// Classes whose objects the text sections describe or the text derives (never plug-in objects).
bool IsTextClass(ClassID cls);
// The persistent implementations of the text area, which the text sections describe (never written
// as plug-in data added onto host objects).
bool IsTextDataImpl(ImplementationID impl);
// The text content of a text frame (its child in the hierarchy); kInvalidUID for other items.
UID TextContentOf(IDataBase* db, UID frame);
// For a text frame's content and columns, which hold no item data of their own (they lie where the
// frame is, untransformed): the part's parent in the hierarchy (the frame for the content, the
// content for a column) and the frame it belongs to. kInvalidUID for anything else.
UID TextPartParent(IDataBase* db, UID part);
UID TextPartFrame(IDataBase* db, UID part);

}  // namespace hosttext
