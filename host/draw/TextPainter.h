// The composed text of text frames in a recording: each composed run a text leaf of its glyphs in
// its font at its size and scaling, filled (and stroked) with its colours, and its adornments
// (kenten, ruby, bullets and numbering) as text leaves of their own in the run's fill colour,
// between the dynamic-documents context's calls (the story thread, each run, each adornment of a
// run; each table piece with its cells, their fills and strokes, and its borders; each footnote at
// the frame's foot). A cell's text is drawn inside its cell when the text model sets its lines in
// the frame's coordinates; lines it sets in the cell's own coordinates (without the cell's place in
// the frame) are left out, and so are inline items' runs (the items draw as page items). A table
// whose border colour names a swatch is ruled: its pieces' outlines and the lines between their
// cells at the border's weight. Host-internal.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "draw/ItemPainter.h"
#include "graphics/Text.h"
#include "host/IDynamicDocumentsContext.h"
#include "host/ITextAttributeValue.h"
#include "host/InterfacePtr.h"
#include "text/TextAttributeTable.h"

class ITableModel;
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
  void DrawTableOfRun(Story& story, IQRUnknown* run, UID frame, const QRMatrix& m);
  // The pieces of the table that this frame lays out, each once.
  void DrawTable(Story& story, ITableModel& table, UID frame, const QRMatrix& m);
  void DrawAdornment(Story& story, IQRUnknown* adornment, qgm::Paint* fill, const QRMatrix& m);
  // A leaf of `path` painted with `paint` through `m`.
  void AppendLeaf(qgm::Ref<qgm::Path> path, qgm::Paint* paint, bool overprint, const QRMatrix& m);
  qgm::Ref<qgm::Font> FontOf(const std::string& family, const std::string& style);
  qgm::Paint* SwatchPaint(Story& story, ClassID colorAttribute, ClassID tintAttribute, int32 start, int32 length,
                          bool defaultBlack);
  // The run attribute over [start, start + length), answered from its value over the lines being drawn
  // when it is the same over all of them; nil when the story gives none (valid while the story's
  // attribute table the drawing holds).
  const hosttext::AttrValue* RunAttribute(Story& story, ClassID cls, int32 start, int32 length);
  // The paint of a swatch named in a text or table attribute; nil for none ("None" or empty).
  qgm::Paint* NamedPaint(const std::string& name, double tint, const QRRect& area);

  IDataBase* fDB;
  ItemPainter& fPainter;
  IDynamicDocumentsContext* fContext;
  std::function<void()> fPoll;
  std::map<std::pair<std::string, std::string>, qgm::Ref<qgm::Font>> fFonts;
  // Swatches by the names text and table attributes give, looked up once a drawing.
  std::map<std::string, UID> fSwatches;
};

}  // namespace hostdraw
