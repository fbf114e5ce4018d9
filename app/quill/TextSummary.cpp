// The text part of `quill open`'s summary: fonts, stories, overset frames and tables, read from the
// document's text model after it has been composed.
#include "TextSummary.h"

#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "Console.h"
#include "font/FontCatalog.h"
#include "font/FontFace.h"
#include "font/FontModel.h"
#include "host/IDataBase.h"
#include "host/IFrameList.h"
#include "host/IParcelList.h"
#include "host/IStoryList.h"
#include "host/ITableFrame.h"
#include "host/ITableModel.h"
#include "host/ITextComposer.h"
#include "host/ITextModel.h"
#include "host/ITextScanner.h"
#include "host/InterfacePtr.h"
#include "host/WideString.h"

namespace quill {
namespace {

// How many bytes of a story's text its line quotes.
constexpr size_t kExcerptBytes = 48;

template <class I>
InterfacePtr<I> At(IDataBase* db, UID uid, IID iid = I::kDefaultIID) {
  return InterfacePtr<I>(static_cast<I*>(db->Instantiate(uid, iid)));
}

// The words a reader of the summary knows each kind of font file by.
const char* TechnologyWord(fontnum::EngineType type) {
  switch (type) {
    case fontnum::EngineType::kType1:
      return "Type 1";
    case fontnum::EngineType::kTrueType:
      return "TrueType";
    case fontnum::EngineType::kCID:
      return "CID";
    case fontnum::EngineType::kComposite:
      return "composite";
    case fontnum::EngineType::kBitmap:
      return "bitmap";
    case fontnum::EngineType::kOpenTypeCFF:
      return "OpenType CFF";
    case fontnum::EngineType::kOpenTypeCID:
      return "OpenType CID";
    case fontnum::EngineType::kOpenTypeTrueType:
      return "OpenType TrueType";
    case fontnum::EngineType::kType3:
      return "Type 3";
    case fontnum::EngineType::kOther:
      break;
  }
  return "other";
}

std::string Plural(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The text frames of the file by UID, with their names.
void CollectFrameNames(const std::vector<qdoc::Item>& items, std::map<uint32, std::string>* out) {
  for (const qdoc::Item& it : items) {
    if (it.kind == qdoc::ItemKind::kTextFrame) (*out)[it.uid] = it.name;
    CollectFrameNames(it.children, out);
  }
}

std::string FrameText(const std::map<uint32, std::string>& names, UID frame) {
  auto it = names.find(frame.Get());
  std::string text = "frame " + std::to_string(frame.Get());
  if (it != names.end() && !it->second.empty()) text += " \"" + Shown(it->second) + "\"";
  return text;
}

// The start of a story's text as one line: paragraph and line ends shown as a pilcrow, cut on a
// character boundary, then escaped.
std::string Excerpt(std::u16string text) {
  for (char16_t& c : text) {
    if (c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) c = 0x00B6;
  }
  std::string utf8 = WideString(text).GetUTF8String();
  if (utf8.size() <= kExcerptBytes) return Shown(utf8);
  size_t cut = kExcerptBytes;
  while (cut > 0 && (uint8(utf8[cut]) & 0xC0) == 0x80) --cut;
  return Shown(std::string_view(utf8).substr(0, cut)) + "...";
}

struct StoryFacts {
  UID uid;
  int32 span = 0;        // the story's own text with its closing paragraph end
  int32 frames = 0;      // text frames
  int32 overset = -1;    // the first index no frame shows, -1 when all fit
  UID lastFrame;         // where the overset text would go on
  std::string excerpt;   // escaped
};

StoryFacts FactsOf(IDataBase* db, UID story) {
  StoryFacts f;
  f.uid = story;
  InterfacePtr<ITextModel> model = At<ITextModel>(db, story);
  if (!model) return f;
  f.span = model->GetPrimaryStoryThreadSpan();
  InterfacePtr<IFrameList> frames(model->QueryFrameList());
  if (frames) {
    f.frames = frames->GetTextFrameCount();
    if (f.frames > 0) f.lastFrame = frames->GetNthTextFrameUID(f.frames - 1);
  }
  InterfacePtr<IParcelList> parcels = At<IParcelList>(db, story);
  uint32 first = kNoOversetIndex;
  if (parcels && parcels->IsOverset(&first) && first != kNoOversetIndex) f.overset = int32(first);
  if (InterfacePtr<ITextScanner> scanner = At<ITextScanner>(db, story)) {
    WideString text;
    // Enough units for the excerpt, without the closing paragraph end.
    scanner->CopyText(0, std::min<int32>(f.span - 1, int32(kExcerptBytes) + 1), &text);
    f.excerpt = Excerpt(text.Units());
  }
  return f;
}

}  // namespace

std::string FontLine(const qdoc::Font& font) {
  const hostfont::FontLookup found = hostfont::LookUpDocumentFont({font.family, font.style, font.missing});
  const char* status = found.IsInstalled()                                           ? "installed"
                       : found.status == fontnum::kFontStatusStyleSubstituted ? "substituted"
                                                                              : "missing";
  // A missing face is drawn with the fall-back face, which says nothing of the font asked for.
  const bool drawnAsAsked = found.status != fontnum::kFontStatusMissing && found.face && found.face->IsReadable();
  const char* technology = drawnAsAsked ? TechnologyWord(found.face->Facts().type) : "-";
  std::string line = "  " + std::string(status) + std::string(14 - std::string_view(status).size(), ' ') +
                     technology + std::string(19 - std::string_view(technology).size(), ' ') +
                     Shown(font.family + (font.style.empty() ? "" : " " + font.style));
  if (!found.IsInstalled() && !found.reason.empty()) line += " (" + ShownMessage(found.reason) + ")";
  return line;
}

void PrintTextSummary(std::FILE* out, IDataBase* db, const qdoc::DocumentFile& file) {
  InterfacePtr<ITextComposer> composer = At<ITextComposer>(db, db->GetRootUID());
  if (composer) composer->ComposeDocument();
  InterfacePtr<IStoryList> list = At<IStoryList>(db, db->GetRootUID());
  const int32 count = list ? list->GetStoryCount() : 0;

  std::map<uint32, std::string> frameNames;
  for (const qdoc::Spread& s : file.spreads) CollectFrameNames(s.items, &frameNames);
  for (const qdoc::MasterSpread& m : file.masters) CollectFrameNames(m.items, &frameNames);

  std::vector<StoryFacts> stories;
  for (int32 i = 0; i < count; ++i) {
    stories.push_back(FactsOf(db, list->GetNthStoryUID(i)));
  }
  size_t overset = 0;
  for (const StoryFacts& s : stories) overset += s.overset >= 0;
  std::fprintf(out, "stories: %zu%s\n", stories.size(),
               overset ? (" (" + std::to_string(overset) + " overset)").c_str() : "");
  for (const StoryFacts& s : stories) {
    std::fprintf(out, "  story %u: %s in %s: \"%s\"\n", s.uid.Get(), Plural(size_t(s.span), "unit", "units").c_str(), Plural(size_t(s.frames), "frame", "frames").c_str(),
                 s.excerpt.c_str());
  }

  std::fprintf(out, "overset frames: %zu\n", overset);
  for (const StoryFacts& s : stories) {
    if (s.overset < 0) continue;
    const int32 hidden = s.span - s.overset;
    std::fprintf(out, "  %s: story %u, %s of %d not shown\n",
                 s.frames ? FrameText(frameNames, s.lastFrame).c_str() : "no frame", s.uid.Get(),
                 Plural(size_t(hidden), "unit", "units").c_str(), s.span);
  }

  size_t tables = 0;
  for (const qdoc::Story& s : file.text.stories) tables += s.tables.size();
  std::fprintf(out, "tables: %zu\n", tables);
  for (const qdoc::Story& s : file.text.stories) {
    for (const qdoc::Table& t : s.tables) {
      InterfacePtr<ITableModel> table = At<ITableModel>(db, UID(t.uid));
      if (!table) continue;
      // The pieces of the table that hold rows: a table split over frames has one in each.
      size_t pieces = 0;
      for (int32 k = 0; k < table->GetFrameCount(); ++k) {
        InterfacePtr<ITableFrame> piece = At<ITableFrame>(db, table->GetNthFrameUID(k));
        pieces += piece && piece->HasContent();
      }
      std::fprintf(out, "  table %u in story %u: %d x %d (rows x columns), in %s\n", t.uid, s.uid,
                   table->GetRowCount(), table->GetColumnCount(), Plural(pieces, "frame", "frames").c_str());
    }
  }
}

}  // namespace quill
