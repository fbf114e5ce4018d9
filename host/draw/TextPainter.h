// The composed text of text frames in a recording: each composed run a text leaf of its glyphs in
// its font at its size and scaling, filled (and stroked) with its colours, between the
// dynamic-documents context's calls (the story thread, each run, each adornment of a run; each
// table piece with its cells and borders; each footnote at the frame's foot). A cell's text is drawn inside its cell when the text model
// sets its lines in the frame's coordinates; lines it sets in the cell's own coordinates (without the
// cell's place in the frame) are left out, and so are inline items' runs and the cells' fills and
// borders, whose attributes are not read here. Host-internal.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "draw/ItemPainter.h"
#include "graphics/Text.h"
#include "host/IDynamicDocumentsContext.h"

class ITextModel;
class ITextScanner;
class IWaxIterator;
class IWaxLine;

namespace hostdraw {

class TextPainter {
 public:
  // `poll` is called after every run (the drawing's interrupter); `context` may be nil.
  TextPainter(IDataBase* db, ItemPainter& painter, IDynamicDocumentsContext* context, std::function<void()> poll)
      : fDB(db), fPainter(painter), fContext(context), fPoll(std::move(poll)) {}

  // The text the frame shows, through `m` (the frame's inner coordinates to the drawing's).
  void DrawFrameText(UID frame, const QRMatrix& m);

 private:
  struct Story;
  void DrawLines(Story& story, UID frame, int32 start, int32 span, bool inCell, const QRMatrix& m);
  void DrawLine(Story& story, IWaxLine& line, UID frame, bool inCell, const QRMatrix& m);
  // The footnotes set at the foot of the frame, each in its footnote's context.
  void DrawFootnotes(Story& story, UID frame, const QRMatrix& m);
  void DrawRun(Story& story, IQRUnknown* run, uint32 index, const QRMatrix& m);
  void DrawTable(Story& story, IQRUnknown* run, UID frame, const QRMatrix& m);
  qgm::Ref<qgm::Font> FontOf(const std::string& family, const std::string& style);
  qgm::Paint* SwatchPaint(Story& story, ClassID colorAttribute, ClassID tintAttribute, int32 start, int32 length,
                          bool defaultBlack);

  IDataBase* fDB;
  ItemPainter& fPainter;
  IDynamicDocumentsContext* fContext;
  std::function<void()> fPoll;
  std::map<std::pair<std::string, std::string>, qgm::Ref<qgm::Font>> fFonts;
};

}  // namespace hostdraw
