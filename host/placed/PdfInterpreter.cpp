// The operator machine over a page's content: a graphics-state stack, path construction and
// painting, colour, text, images (XObjects and inline), forms and transparency groups, patterns,
// shadings, Type 3 glyphs and optional content. Tokens come from PdfLexer; resources from qpdf.
#include <algorithm>
#include <cmath>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <unordered_map>

#include "placed/PdfContent.h"
#include "placed/PdfLexer.h"
#include "placed/PdfResources.h"
#include "placed/PdfStreamGuard.h"
#include "placed/PlacedFacts.h"

namespace hostplaced {
namespace pdf {
namespace {

// ---- the machine ----------------------------------------------------------------------------------

struct TextState {
  // The horizontal scale is a percentage: Show divides it by 100, so the default of 100 leaves
  // widths as they are. The spacings, leading and rise start at zero and keep the unscaled text
  // space values given by the operators.
  double charSpacing = 0, wordSpacing = 0, hscale = 100, leading = 0, size = 0, rise = 0;
  int32 render = 0;
  // Null until Tf or an ExtGState font entry resolves to a font, and null again when Tf names one
  // that cannot be found. Show must therefore cope without a font.
  FontRuntimePtr font;
};

// What q saves and Q brings back, copied whole. The path, the text matrices and the marked-content
// stack are not in here, so q and Q leave them as they are. Anything added here is saved and
// restored without further code.
struct GState {
  Matrix ctm;
  Paint fill, stroke;
  StateFacts facts;
  TextState text;
  // The count belongs to the level, not to the page: q sets it to zero in the live state while the
  // saved copy keeps its own. With one clip open, then q and two more clips, Q ends two and the
  // restored state again says one.
  int32 clips = 0;  // clips opened at this level, closed when it is restored
};

// One value for each operator the machine knows, including those it accepts and ignores, so that
// only names absent from the table in OpOf are counted as skipped for being unknown.
enum class Op : uint8 {
  kUnknown,
  kSave,
  kRestore,
  kConcat,
  kLineWidth,
  kLineCap,
  kLineJoin,
  kMiter,
  kDash,
  kIntent,
  kFlat,
  kExtGState,
  kMove,
  kLine,
  kCurve,
  kCurveV,
  kCurveY,
  kClose,
  kRect,
  kStroke,
  kCloseStroke,
  kFill,
  kFillOld,
  kFillEO,
  kFillStroke,
  kFillStrokeEO,
  kCloseFillStroke,
  kCloseFillStrokeEO,
  kEndPath,
  kClip,
  kClipEO,
  kStrokeSpace,
  kFillSpace,
  kStrokeColor,
  kFillColor,
  kStrokeColorN,
  kFillColorN,
  kStrokeGray,
  kFillGray,
  kStrokeRGB,
  kFillRGB,
  kStrokeCMYK,
  kFillCMYK,
  kBeginText,
  kEndText,
  kCharSpacing,
  kWordSpacing,
  kHScale,
  kLeading,
  kFont,
  kRender,
  kRise,
  kTextMove,
  kTextMoveLeading,
  kTextMatrix,
  kNextLine,
  kShow,
  kShowArray,
  kNextShow,
  kNextShowSpaced,
  kXObject,
  kShade,
  kBeginMarked,
  kBeginMarkedProps,
  kEndMarked,
  kMarkPoint,
  kMarkPointProps,
  kBeginCompat,
  kEndCompat,
  kGlyphWidth,
  kGlyphWidthBox,
};

// Looks the operator up by its exact, case-sensitive spelling: "q" and "Q", or "f" and "f*", are
// different entries. The table is built on the first call and shared by later ones. A new operator
// needs an entry here, a value in Op and a case in Execute.
Op OpOf(const std::string& name) {
  static const std::unordered_map<std::string, Op> kOps = {
      {"q", Op::kSave},
      {"Q", Op::kRestore},
      {"cm", Op::kConcat},
      {"w", Op::kLineWidth},
      {"J", Op::kLineCap},
      {"j", Op::kLineJoin},
      {"M", Op::kMiter},
      {"d", Op::kDash},
      {"ri", Op::kIntent},
      {"i", Op::kFlat},
      {"gs", Op::kExtGState},
      {"m", Op::kMove},
      {"l", Op::kLine},
      {"c", Op::kCurve},
      {"v", Op::kCurveV},
      {"y", Op::kCurveY},
      {"h", Op::kClose},
      {"re", Op::kRect},
      {"S", Op::kStroke},
      {"s", Op::kCloseStroke},
      {"f", Op::kFill},
      {"F", Op::kFillOld},
      {"f*", Op::kFillEO},
      {"B", Op::kFillStroke},
      {"B*", Op::kFillStrokeEO},
      {"b", Op::kCloseFillStroke},
      {"b*", Op::kCloseFillStrokeEO},
      {"n", Op::kEndPath},
      {"W", Op::kClip},
      {"W*", Op::kClipEO},
      {"CS", Op::kStrokeSpace},
      {"cs", Op::kFillSpace},
      {"SC", Op::kStrokeColor},
      {"sc", Op::kFillColor},
      {"SCN", Op::kStrokeColorN},
      {"scn", Op::kFillColorN},
      {"G", Op::kStrokeGray},
      {"g", Op::kFillGray},
      {"RG", Op::kStrokeRGB},
      {"rg", Op::kFillRGB},
      {"K", Op::kStrokeCMYK},
      {"k", Op::kFillCMYK},
      {"BT", Op::kBeginText},
      {"ET", Op::kEndText},
      {"Tc", Op::kCharSpacing},
      {"Tw", Op::kWordSpacing},
      {"Tz", Op::kHScale},
      {"TL", Op::kLeading},
      {"Tf", Op::kFont},
      {"Tr", Op::kRender},
      {"Ts", Op::kRise},
      {"Td", Op::kTextMove},
      {"TD", Op::kTextMoveLeading},
      {"Tm", Op::kTextMatrix},
      {"T*", Op::kNextLine},
      {"Tj", Op::kShow},
      {"TJ", Op::kShowArray},
      {"'", Op::kNextShow},
      {"\"", Op::kNextShowSpaced},
      {"Do", Op::kXObject},
      {"sh", Op::kShade},
      {"BMC", Op::kBeginMarked},
      {"BDC", Op::kBeginMarkedProps},
      {"EMC", Op::kEndMarked},
      {"MP", Op::kMarkPoint},
      {"DP", Op::kMarkPointProps},
      {"BX", Op::kBeginCompat},
      {"EX", Op::kEndCompat},
      {"d0", Op::kGlyphWidth},
      {"d1", Op::kGlyphWidthBox},
  };
  // A name outside the table is no error here: Execute counts it under its own name and the
  // content goes on.
  auto it = kOps.find(name);
  return it == kOps.end() ? Op::kUnknown : it->second;
}

// Thrown when a page-wide cap is reached: the interpretation stops where it is.
struct Stop {};

// Runs one page. Run reads tokens and gathers operands until a keyword comes, and Execute then
// changes the state in fGs or sends a mark to the current sink. Forms, Type 3 glyphs and pattern
// cells come back into Run through Nested, so they share the page's budgets, caches and
// marked-content machinery. The sink relies on begin and end calls being nested, so clips opened
// inside a group are ended before the group is.
class Interpreter {
 public:
  Interpreter(QPDF& pdf, const Options& options, MarkSink& sink, Statistics& stats)
      : fPdf(pdf), fOptions(options), fSinkPtr(&sink), fStats(stats), fRes(stats) {}

  // Joins the page's content streams, runs them as one program and wraps the result in a group if
  // the page asks for it. Layers are read first because OcVisible looks groups up in the table
  // ReadLayers fills, and treats a group it does not find as visible.
  void RunPage(QPDFPageObjectHelper& page) {
    ReadLayers();
    // getAttribute also finds resources inherited from a parent node of the page tree, which a
    // plain getKey on the page would miss.
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    std::vector<uint8> content;
    QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
    std::vector<QPDFObjectHandle> streams;
    if (contents.isStream()) streams.push_back(contents);
    if (contents.isArray()) {
      for (int i = 0; i < std::min(contents.getArrayNItems(), 10000); ++i)
        streams.push_back(contents.getArrayItem(i));
    }
    // Operators may be spread over several streams, with a q in one and its Q in the next, so the
    // streams are joined before they are read. When the budget runs out, the streams joined so far
    // are still interpreted and the remaining ones are left out.
    for (QPDFObjectHandle& s : streams) {
      if (!s.isStream()) continue;
      std::vector<uint8> part;
      if (!Decode(s, &part)) break;
      content.insert(content.end(), part.begin(), part.end());
      // Keeps the last token of one stream apart from the first of the next: without it, a stream
      // ending in "Q" followed by one starting with "q" would read as the unknown operator "Qq".
      content.push_back('\n');
    }
    // A page that is a transparency group draws as one.
    QPDFObjectHandle group = page.getObjectHandle().getKey("/Group");
    const bool isGroup = group.isDictionary() && NameOf(group.getKey("/S")) == "Transparency";
    if (isGroup) {
      GroupInfo g;
      g.kind = GroupInfo::Kind::kTransparency;
      g.isolated = group.getKey("/I").isBool() && group.getKey("/I").getBoolValue();
      g.knockout = group.getKey("/K").isBool() && group.getKey("/K").getBoolValue();
      if (group.hasKey("/CS")) g.groupSpace = fRes.ColorSpaceOf(group.getKey("/CS"), resources);
      g.name = "page";
      Sink().BeginGroup(g);
      ++fStats.groups;
    }
    try {
      // The page's base matrix is the identity, so marks come out in default user space. The crop
      // box and rotation are reported separately by InterpretPage and are not applied to them.
      Run(content, resources, Matrix{});
    } catch (const Stop&) {
    }
    // Levels that the content saved but did not restore are unwound before the page group ends,
    // since their clips were begun inside it.
    CloseAll(0);
    if (isGroup) Sink().EndGroup();
  }

 private:
  // ---- content ----

  // Decodes a content stream into `out` within the page's budget; false (with the reason kept) when
  // the budget is spent.
  bool Decode(QPDFObjectHandle stream, std::vector<uint8>* out) {
    // Taking the smaller value first keeps this unsigned subtraction from wrapping: once the count
    // has reached or passed the limit, the room is 0 and not a huge number.
    const uint64 room = kMaxContentBytes - std::min(kMaxContentBytes, fStats.contentBytes);
    bool capped = false;
    if (!ResourceReader::ReadStream(stream, room, qpdf_dl_specialized, out, &capped)) {
      // An undecodable stream is noted and then treated as empty, with true returned, so the rest
      // of the page is still drawn. False is kept for a spent budget.
      fRes.Skip("content stream (cannot be decoded)");
      out->clear();
      return true;
    }
    fStats.contentBytes += out->size();
    if (capped) {
      fStats.capped = "the page's content is larger than " + std::to_string(kMaxContentBytes >> 20) +
                      " MiB decoded; the rest is not interpreted";
      return false;
    }
    return true;
  }

  // Interprets one decoded stream to its end. The resources and base matrix are set for its
  // duration and put back afterwards, because a form may look names up in its own dictionary and
  // patterns used in it are placed by its own base. The content is lexed in place, so the vector
  // must outlive the call.
  void Run(const std::vector<uint8>& content, QPDFObjectHandle resources, const Matrix& base) {
    const Matrix savedBase = fBase;
    QPDFObjectHandle savedResources = fResources;
    fBase = base;
    fResources = resources;
    // Marks how many marked-content entries were open before this stream, so that those it leaves
    // open can be cut off at its end.
    const size_t markedDepth = fMarked.size();
    Lexer lex(content.data(), content.size());
    std::vector<Object> args;
    for (;;) {
      Object o = lex.Next();
      if (o.type == Object::Type::kEnd) break;
      if (o.type == Object::Type::kError) {
        // A malformed token also drops the operands gathered before it, since they can no longer
        // be matched with an operator. The lexer goes on with the next token.
        ++fStats.skippedOperators["(malformed: " + o.text + ")"];
        args.clear();
        continue;
      }
      if (o.type != Object::Type::kKeyword) {
        // Once the list is full the gathered operands are dropped and this one starts a new list.
        // The list thus stays bounded however long a run of operands is, and the excess is noted.
        if (args.size() >= kMaxOperands) {
          ++fStats.skippedOperators["(too many operands)"];
          args.clear();
        }
        args.push_back(std::move(o));
        continue;
      }
      // The count is for the page as a whole: operators of forms, glyphs and pattern cells add to
      // it each time they run, so a small form drawn very often is bounded too.
      if (++fStats.operators > kMaxOperators) {
        fStats.capped = "the page has more than " + std::to_string(kMaxOperators) +
                        " operators; the rest is not interpreted";
        throw Stop();
      }
      // Hidden operators are still executed, because colour, matrix and text position changes made
      // in a hidden layer hold for what follows it. Only the marks are held back, where they would
      // be sent.
      if (Hidden()) ++fStats.hiddenOperators;
      if (o.text == "BI") {
        // Inline images are handled apart from Execute because their data is raw bytes in the
        // middle of the content: the lexer itself has to be moved past it.
        InlineImage(lex);
      } else {
        try {
          Execute(o.text, args);
        } catch (const Stop&) {
          throw;
        } catch (const std::exception&) {
          // An exception from a damaged object costs only the operator that met it. The loop goes
          // on with the next one.
          ++fStats.skippedResources["(damaged object)"];
        }
      }
      // Operands belong to one operator only; without this, leftovers would reach the next one and
      // fail its count check.
      args.clear();
    }
    // Marked content a stream leaves open ends with it.
    fMarked.resize(std::min(fMarked.size(), markedDepth));
    fBase = savedBase;
    fResources = savedResources;
  }

  void Skip(const std::string& op) { ++fStats.skippedOperators[op]; }

  // Succeeds only for exactly n operands that are all numbers, so an extra or missing operand
  // makes the caller skip the operator. On failure `out` may be partly written and must not be
  // used.
  static bool Numbers(const std::vector<Object>& args, size_t n, double* out) {
    if (args.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
      if (!args[i].IsNumber()) return false;
      out[i] = args[i].number;
    }
    return true;
  }

  // Checks the operands and then either changes the state or hands over to a helper. Operators
  // with the wrong operands are counted by name and otherwise have no effect. The operands are the
  // caller's list, and nested content gets a list of its own from its own Run.
  void Execute(const std::string& name, std::vector<Object>& args) {
    const Op op = OpOf(name);
    double v[6];
    switch (op) {
      case Op::kUnknown:
        Skip(name);
        return;
      case Op::kSave:
        if (fStack.size() >= kMaxStateDepth) {
          Skip("q (nested too deep)");
          return;
        }
        // The copy pushed keeps its clip count, while the live state starts from zero so that the
        // matching Q ends only the clips opened after this q.
        fStack.push_back(fGs);
        fGs.clips = 0;
        return;
      case Op::kRestore:
        if (fStack.empty()) {
          Skip("Q (without q)");
          return;
        }
        // The clips go before the state is replaced, because the count of clips to end is in the
        // state about to be lost.
        for (int32 i = 0; i < fGs.clips; ++i) Sink().EndClip();
        fGs = fStack.back();
        fStack.pop_back();
        return;
      case Op::kConcat:
        if (!Numbers(args, 6, v)) return Skip(name);
        {
          const Matrix m{v[0], v[1], v[2], v[3], v[4], v[5]};
          // The new matrix is applied first and the old CTM after it. With a CTM that moves by
          // (10, 0), "2 0 0 2 0 0 cm" sends (1, 1) to (2, 2) and then to (12, 2).
          const Matrix next = m.Then(fGs.ctm);
          // A product that overflows is dropped and the former CTM stays, so later marks do not
          // carry infinities or NaNs.
          if (next.IsFinite()) fGs.ctm = next;
        }
        return;
      case Op::kLineWidth:
        if (!Numbers(args, 1, v)) return Skip(name);
        fGs.facts.lineWidth = std::fabs(v[0]);
        return;
      case Op::kLineCap:
        if (!Numbers(args, 1, v)) return Skip(name);
        // Clamping keeps the style within 0 to 2: an operand of 7 becomes 2 and a negative one
        // becomes 0.
        fGs.facts.lineCap = int32(std::clamp(v[0], 0.0, 2.0));
        return;
      case Op::kLineJoin:
        if (!Numbers(args, 1, v)) return Skip(name);
        fGs.facts.lineJoin = int32(std::clamp(v[0], 0.0, 2.0));
        return;
      case Op::kMiter:
        if (!Numbers(args, 1, v)) return Skip(name);
        fGs.facts.miterLimit = v[0];
        return;
      case Op::kDash:
        if (args.size() != 2 || args[0].type != Object::Type::kArray || !args[1].IsNumber())
          return Skip(name);
        // The former pattern is replaced, not added to. Entries that are not numbers are passed
        // over and at most 64 are kept; an empty array leaves an empty list.
        fGs.facts.dash.clear();
        for (const Object& d : args[0].items) {
          if (d.IsNumber() && fGs.facts.dash.size() < 64) fGs.facts.dash.push_back(d.number);
        }
        fGs.facts.dashPhase = args[1].number;
        return;
      case Op::kIntent:
        if (args.size() != 1 || !args[0].IsName()) return Skip(name);
        fGs.facts.renderingIntent = args[0].text;
        return;
      case Op::kFlat:
        return;
      case Op::kExtGState:
        if (args.size() != 1 || !args[0].IsName()) return Skip(name);
        ApplyExtGState(args[0].text);
        return;
      case Op::kMove:
      case Op::kLine:
        if (!Numbers(args, 2, v)) return Skip(name);
        AddSegment(op == Op::kMove ? PathSegment::Op::kMove : PathSegment::Op::kLine, v, 1);
        return;
      case Op::kCurve:
        if (!Numbers(args, 6, v)) return Skip(name);
        AddSegment(PathSegment::Op::kCurve, v, 3);
        return;
      case Op::kCurveV:
        if (!Numbers(args, 4, v)) return Skip(name);
        {
          // Only the second control point and the end are given here; the first control point is
          // the current point. That is why AddSegment has to keep fCurX and fCurY up to date.
          const double p[6] = {fCurX, fCurY, v[0], v[1], v[2], v[3]};
          AddSegment(PathSegment::Op::kCurve, p, 3);
        }
        return;
      case Op::kCurveY:
        if (!Numbers(args, 4, v)) return Skip(name);
        {
          // Here the second control point coincides with the end point, so the last pair of
          // operands is used twice.
          const double p[6] = {v[0], v[1], v[2], v[3], v[2], v[3]};
          AddSegment(PathSegment::Op::kCurve, p, 3);
        }
        return;
      case Op::kClose:
        // With a count of 0 no points are read, so it does not matter that `v` has not been
        // filled.
        AddSegment(PathSegment::Op::kClose, v, 0);
        return;
      case Op::kRect:
        if (!Numbers(args, 4, v)) return Skip(name);
        {
          // The rectangle becomes an ordinary closed subpath: "10 20 30 40 re" gives (10, 20),
          // (40, 20), (40, 60), (10, 60) and a close. A negative width or height is kept and only
          // turns the direction in which the corners run.
          const double p0[2] = {v[0], v[1]}, p1[2] = {v[0] + v[2], v[1]}, p2[2] = {v[0] + v[2], v[1] + v[3]},
                       p3[2] = {v[0], v[1] + v[3]};
          AddSegment(PathSegment::Op::kMove, p0, 1);
          AddSegment(PathSegment::Op::kLine, p1, 1);
          AddSegment(PathSegment::Op::kLine, p2, 1);
          AddSegment(PathSegment::Op::kLine, p3, 1);
          AddSegment(PathSegment::Op::kClose, p0, 0);
        }
        return;
      case Op::kStroke:
        return Paint(false, true, false, false);
      case Op::kCloseStroke:
        return Paint(false, true, false, true);
      case Op::kFill:
      case Op::kFillOld:
        return Paint(true, false, false, false);
      case Op::kFillEO:
        return Paint(true, false, true, false);
      case Op::kFillStroke:
        return Paint(true, true, false, false);
      case Op::kFillStrokeEO:
        return Paint(true, true, true, false);
      case Op::kCloseFillStroke:
        return Paint(true, true, false, true);
      case Op::kCloseFillStrokeEO:
        return Paint(true, true, true, true);
      case Op::kEndPath:
        return Paint(false, false, false, false);
      case Op::kClip:
      case Op::kClipEO:
        // The clip only takes effect at the next painting operator, n included: the path it uses
        // is the one being built, and that path is painted before it clips.
        fClipPending = true;
        fClipEvenOdd = op == Op::kClipEO;
        return;
      case Op::kStrokeSpace:
      case Op::kFillSpace: {
        if (args.size() != 1 || !args[0].IsName()) return Skip(name);
        SpacePtr space = SpaceByName(args[0].text);
        if (!space) return;
        // The qualified name is needed because the method Paint hides the type of that name inside
        // the class.
        pdf::Paint& p = op == Op::kFillSpace ? fGs.fill : fGs.stroke;
        // Starting from a fresh paint drops a former pattern and former values; a colour space
        // switch then begins with the new space's own initial colour. If the space was not
        // resolved, the method has already returned and the current paint stands.
        p = pdf::Paint{};
        p.space = space;
        p.values = space->InitialValues();
        return;
      }
      case Op::kStrokeColor:
      case Op::kFillColor:
      case Op::kStrokeColorN:
      case Op::kFillColorN:
        SetColor(op == Op::kFillColor || op == Op::kFillColorN ? fGs.fill : fGs.stroke, args,
                 op == Op::kStrokeColorN || op == Op::kFillColorN, name);
        return;
      case Op::kStrokeGray:
      case Op::kFillGray:
        if (!Numbers(args, 1, v)) return Skip(name);
        SetDevice(op == Op::kFillGray ? fGs.fill : fGs.stroke, Family::kDeviceGray, v, 1);
        return;
      case Op::kStrokeRGB:
      case Op::kFillRGB:
        if (!Numbers(args, 3, v)) return Skip(name);
        SetDevice(op == Op::kFillRGB ? fGs.fill : fGs.stroke, Family::kDeviceRGB, v, 3);
        return;
      case Op::kStrokeCMYK:
      case Op::kFillCMYK:
        if (!Numbers(args, 4, v)) return Skip(name);
        SetDevice(op == Op::kFillCMYK ? fGs.fill : fGs.stroke, Family::kDeviceCMYK, v, 4);
        return;
      case Op::kBeginText:
        // Both matrices restart at the identity for each text object. Font, size and spacing are
        // part of the graphics state and carry over.
        fTm = fTlm = Matrix{};
        return;
      case Op::kEndText:
        return;
      case Op::kCharSpacing:
        if (!Numbers(args, 1, v)) return Skip(name);
        fGs.text.charSpacing = v[0];
        return;
      case Op::kWordSpacing:
        if (!Numbers(args, 1, v)) return Skip(name);
        fGs.text.wordSpacing = v[0];
        return;
      case Op::kHScale:
        if (!Numbers(args, 1, v)) return Skip(name);
        fGs.text.hscale = v[0];
        return;
      case Op::kLeading:
        if (!Numbers(args, 1, v)) return Skip(name);
        fGs.text.leading = v[0];
        return;
      case Op::kFont:
        if (args.size() != 2 || !args[0].IsName() || !args[1].IsNumber()) return Skip(name);
        // A font that is not found is stored as null on purpose: text shown after it must not use
        // the previous font.
        fGs.text.font = FontByName(args[0].text);
        fGs.text.size = args[1].number;
        return;
      case Op::kRender:
        if (!Numbers(args, 1, v)) return Skip(name);
        // Render modes run from 0 to 7; a value outside is brought to the nearer end.
        fGs.text.render = int32(std::clamp(v[0], 0.0, 7.0));
        return;
      case Op::kRise:
        if (!Numbers(args, 1, v)) return Skip(name);
        fGs.text.rise = v[0];
        return;
      case Op::kTextMove:
      case Op::kTextMoveLeading:
        if (!Numbers(args, 2, v)) return Skip(name);
        // The leading is the negated vertical move, so after "0 -14 TD" it is 14 and a following
        // T* moves down by 14 again.
        if (op == Op::kTextMoveLeading) fGs.text.leading = -v[1];
        // The offset is counted from the start of the current line, not from where the last glyph
        // ended, which is why the line matrix is the one moved and the text matrix is copied from
        // it.
        fTlm = Matrix{1, 0, 0, 1, v[0], v[1]}.Then(fTlm);
        fTm = fTlm;
        return;
      case Op::kTextMatrix:
        if (!Numbers(args, 6, v)) return Skip(name);
        fTm = fTlm = Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
        // An unusable matrix is replaced by the identity in both places so that the text after it
        // still has a finite position.
        if (!fTm.IsFinite()) fTm = fTlm = Matrix{};
        return;
      case Op::kNextLine:
        NextLine();
        return;
      case Op::kShow:
        if (args.size() != 1 || args[0].type != Object::Type::kString) return Skip(name);
        Show({args[0]});
        return;
      case Op::kShowArray:
        if (args.size() != 1 || args[0].type != Object::Type::kArray) return Skip(name);
        Show(args[0].items);
        return;
      case Op::kNextShow:
        if (args.size() != 1 || args[0].type != Object::Type::kString) return Skip(name);
        NextLine();
        Show({args[0]});
        return;
      case Op::kNextShowSpaced:
        if (args.size() != 3 || !args[0].IsNumber() || !args[1].IsNumber() ||
            args[2].type != Object::Type::kString)
          return Skip(name);
        // The spacings are set in the state, so they stay in force after this operator, as if Tw
        // and Tc had been given before it.
        fGs.text.wordSpacing = args[0].number;
        fGs.text.charSpacing = args[1].number;
        NextLine();
        Show({args[2]});
        return;
      case Op::kXObject:
        if (args.size() != 1 || !args[0].IsName()) return Skip(name);
        DrawXObject(args[0].text);
        return;
      case Op::kShade:
        if (args.size() != 1 || !args[0].IsName()) return Skip(name);
        Shade(args[0].text);
        return;
      case Op::kBeginMarked:
        // Pushed although it hides nothing: each EMC removes one entry, so without this one it
        // would remove the entry of an enclosing layer.
        fMarked.push_back(true);
        return;
      case Op::kBeginMarkedProps:
        if (args.size() != 2 || !args[0].IsName()) return Skip(name);
        // Tags other than OC get an entry as well, a visible one, for the same pairing with EMC.
        fMarked.push_back(MarkedVisible(args[0].text, args[1]));
        return;
      case Op::kEndMarked:
        if (fMarked.empty()) return Skip("EMC (without BMC or BDC)");
        fMarked.pop_back();
        return;
      case Op::kMarkPoint:
      case Op::kMarkPointProps:
      case Op::kBeginCompat:
      case Op::kEndCompat:
      case Op::kGlyphWidth:
      case Op::kGlyphWidthBox:
        // These are accepted without effect. The glyph width operators can be ignored because Show
        // takes its widths from the font.
        return;
    }
  }

  // ---- paths ----

  void AddSegment(PathSegment::Op op, const double* pts, int count) {
    if (fPath.size() >= kMaxPathSegments) {
      Skip("(path longer than the cap)");
      return;
    }
    PathSegment s;
    s.op = op;
    // Infinite or NaN coordinates become 0, so sinks get finite points.
    for (int i = 0; i < 2 * count; ++i) s.pts[i] = std::isfinite(pts[i]) ? pts[i] : 0;
    if (op == PathSegment::Op::kMove) fStartX = s.pts[0], fStartY = s.pts[1];
    if (count > 0) {
      fCurX = s.pts[2 * count - 2];
      fCurY = s.pts[2 * count - 1];
    } else {
      // Closing takes the current point back to where the subpath began, and a v curve straight
      // after h starts from there.
      fCurX = fStartX, fCurY = fStartY;
    }
    fPath.push_back(s);
  }

  // The common end of the painting operators, n included. It sends the mark if there is something
  // to paint, then opens a pending clip, and finally clears the path and the pending clip, so the
  // next path starts empty.
  void Paint(bool fill, bool stroke, bool evenOdd, bool close) {
    if (close && !fPath.empty()) {
      PathSegment s;
      s.op = PathSegment::Op::kClose;
      fPath.push_back(s);
    }
    // Hidden content sends no mark, but the clip below is still opened, as it applies to whatever
    // is drawn later at this level.
    if ((fill || stroke) && !fPath.empty() && !Hidden()) {
      PathMark m;
      m.path = fPath;
      m.ctm = fGs.ctm;
      m.fill = fill;
      m.stroke = stroke;
      m.evenOdd = evenOdd;
      m.fillPaint = fGs.fill;
      m.strokePaint = fGs.stroke;
      m.state = fGs.facts;
      Sink().OnPath(m);
      ++fStats.paths;
    }
    // This comes after the mark because the new clip must not cut the path that defines it. An
    // empty path opens no clip. The count in the state is what lets Q and CloseAll end it.
    if (fClipPending && !fPath.empty()) {
      Sink().BeginClip(fPath, fGs.ctm, fClipEvenOdd);
      ++fGs.clips;
    }
    fClipPending = false;
    fPath.clear();
  }

  // Closes the clips of every open level down to `depth` (the end of a page or a form).
  void CloseAll(size_t depth) {
    while (fStack.size() > depth) {
      // The count of the live state is used first; popping then brings the outer level's own count
      // into place for the next turn. Called with the stack size from before a push, this also
      // restores the state that was pushed.
      for (int32 i = 0; i < fGs.clips; ++i) Sink().EndClip();
      fGs = fStack.back();
      fStack.pop_back();
    }
  }

  // ---- colour ----

  SpacePtr SpaceByName(const std::string& n) {
    // Operands hold names without the slash, while qpdf names include it.
    QPDFObjectHandle name = QPDFObjectHandle::newName("/" + n);
    return fRes.ColorSpaceOf(name, fResources);
  }

  void SetDevice(pdf::Paint& p, Family family, const double* v, int n) {
    // Resetting the whole paint also ends a pattern that was in use, so "0 g" after a pattern
    // gives plain black.
    p = pdf::Paint{};
    p.space = ResourceReader::Device(family);
    p.values.assign(v, v + n);
  }

  // Sets the components, and the pattern if there is one, in the current colour space. On a
  // mismatch or an unknown pattern the paint keeps its old colour. `p` refers into fGs, which
  // stays valid while a pattern cell is recorded because PatternByName puts the saved state back
  // into the same object.
  void SetColor(pdf::Paint& p, const std::vector<Object>& args, bool named, const std::string& op) {
    // No space has been chosen yet, so the initial one applies: with it, "0.5 sc" as the first
    // colour operator sets a mid grey.
    if (!p.space) p.space = ResourceReader::Device(Family::kDeviceGray);
    std::vector<double> values;
    for (const Object& a : args) {
      if (a.IsNumber()) values.push_back(a.number);
    }
    const bool hasName = named && !args.empty() && args.back().IsName();
    // In a Pattern space the last operand must be a name, which only SCN and scn may give. Numbers
    // before it are the colour for an uncoloured pattern and are kept with the paint.
    if (p.space->family == Family::kPattern) {
      if (!hasName) return Skip(op);
      PatternPtr pattern = PatternByName(args.back().text);
      if (!pattern) return;
      p.kind = pdf::Paint::Kind::kPattern;
      p.pattern = pattern;
      p.values = values;
      return;
    }
    // Outside a Pattern space a name is refused and the count must match: three values for a space
    // of three components, no more and no fewer.
    if (hasName || values.size() != size_t(p.space->components)) return Skip(op);
    p.kind = pdf::Paint::Kind::kColor;
    p.pattern.reset();
    p.values = values;
  }

  // ---- graphics state parameters ----

  void ApplyExtGState(const std::string& name) {
    QPDFObjectHandle states =
        fResources.isDictionary() ? fResources.getKey("/ExtGState") : QPDFObjectHandle();
    QPDFObjectHandle gs = states.isDictionary() ? states.getKey("/" + name) : QPDFObjectHandle();
    if (!gs.isDictionary()) {
      fRes.Skip("ExtGState " + name);
      return;
    }
    StateFacts& f = fGs.facts;
    if (gs.hasKey("/LW")) f.lineWidth = std::fabs(NumberOf(gs.getKey("/LW"), f.lineWidth));
    if (gs.hasKey("/LC")) f.lineCap = int32(std::clamp(NumberOf(gs.getKey("/LC"), 0), 0.0, 2.0));
    if (gs.hasKey("/LJ")) f.lineJoin = int32(std::clamp(NumberOf(gs.getKey("/LJ"), 0), 0.0, 2.0));
    if (gs.hasKey("/ML")) f.miterLimit = NumberOf(gs.getKey("/ML"), f.miterLimit);
    if (gs.getKey("/RI").isName()) f.renderingIntent = NameOf(gs.getKey("/RI"));
    if (gs.getKey("/OP").isBool()) {
      f.overprintStroke = gs.getKey("/OP").getBoolValue();
      // Without an entry of its own, the fill follows the stroke: OP true alone turns both on,
      // while OP true with op false leaves overprint on for strokes only.
      if (!gs.hasKey("/op")) f.overprintFill = f.overprintStroke;
    }
    if (gs.getKey("/op").isBool()) f.overprintFill = gs.getKey("/op").getBoolValue();
    if (gs.hasKey("/OPM")) f.overprintMode = NumberOf(gs.getKey("/OPM"), 0) == 1 ? 1 : 0;
    if (gs.hasKey("/CA")) f.strokeAlpha = std::clamp(NumberOf(gs.getKey("/CA"), 1), 0.0, 1.0);
    if (gs.hasKey("/ca")) f.fillAlpha = std::clamp(NumberOf(gs.getKey("/ca"), 1), 0.0, 1.0);
    QPDFObjectHandle bm = gs.getKey("/BM");
    // An array lists blend modes in order of preference; its first entry is taken, whether or not
    // the sink knows it.
    if (bm.isArray() && bm.getArrayNItems() > 0) bm = bm.getArrayItem(0);
    if (bm.isName()) f.blendMode = NameOf(bm);
    QPDFObjectHandle smask = gs.getKey("/SMask");
    // A name here ends the soft mask in use. A dictionary records only which kind of mask is
    // active, not its content.
    if (smask.isName()) {
      f.softMask = SoftMask::kNone;
    } else if (smask.isDictionary()) {
      f.softMask = NameOf(smask.getKey("/S")) == "Luminosity" ? SoftMask::kLuminosity : SoftMask::kAlpha;
    }
    QPDFObjectHandle font = gs.getKey("/Font");
    if (font.isArray() && font.getArrayNItems() == 2) {
      // The font is referred to directly here, not by a resource name as with Tf, so it goes to
      // FontOf without a lookup in the Font resources.
      fGs.text.font = fRes.FontOf(font.getArrayItem(0));
      fGs.text.size = NumberOf(font.getArrayItem(1), fGs.text.size);
    }
    QPDFObjectHandle dash = gs.getKey("/D");
    if (dash.isArray() && dash.getArrayNItems() == 2 && dash.getArrayItem(0).isArray()) {
      f.dash.clear();
      QPDFObjectHandle arr = dash.getArrayItem(0);
      for (int i = 0; i < std::min(arr.getArrayNItems(), 64); ++i)
        f.dash.push_back(NumberOf(arr.getArrayItem(i), 0));
      f.dashPhase = NumberOf(dash.getArrayItem(1), 0);
    }
  }

  // ---- optional content ----

  void ReadLayers() {
    QPDFObjectHandle oc = fPdf.getRoot().getKey("/OCProperties");
    if (!oc.isDictionary()) return;
    QPDFObjectHandle groups = oc.getKey("/OCGs");
    QPDFObjectHandle d = oc.getKey("/D");
    bool baseOn = true;
    std::set<QPDFObjGen> on, off;
    if (d.isDictionary()) {
      // A missing or different base state counts as on.
      baseOn = NameOf(d.getKey("/BaseState")) != "OFF";
      for (auto [key, set] : {std::make_pair("/ON", &on), std::make_pair("/OFF", &off)}) {
        QPDFObjectHandle list = d.getKey(key);
        for (int i = 0; list.isArray() && i < std::min(list.getArrayNItems(), 10000); ++i) {
          if (list.getArrayItem(i).isIndirect()) set->insert(list.getArrayItem(i).getObjGen());
        }
      }
    }
    for (int i = 0; groups.isArray() && i < std::min(groups.getArrayNItems(), 10000); ++i) {
      QPDFObjectHandle g = groups.getArrayItem(i);
      // Groups are recognised by object number and generation, so an entry that is not an indirect
      // reference could not be found again.
      if (!g.isIndirect() || !g.isDictionary()) continue;
      bool visible = off.count(g.getObjGen()) ? false : on.count(g.getObjGen()) ? true : baseOn;
      QPDFObjectHandle nameObj = g.getKey("/Name");
      if (nameObj.isString()) {
        auto it = fOptions.layerOverrides.find(nameObj.getUTF8Value());
        if (it != fOptions.layerOverrides.end()) visible = it->second;
      }
      fLayers[g.getObjGen()] = visible;
    }
  }

  // Whether content marked with an optional-content group or membership dictionary is drawn.
  bool OcVisible(QPDFObjectHandle oc) {
    if (!oc.isDictionary()) return true;
    const std::string type = NameOf(oc.getKey("/Type"));
    if (type == "OCG") {
      auto it = oc.isIndirect() ? fLayers.find(oc.getObjGen()) : fLayers.end();
      return it == fLayers.end() ? true : it->second;
    }
    if (type != "OCMD") return true;
    QPDFObjectHandle groups = oc.getKey("/OCGs");
    std::vector<bool> states;
    if (groups.isDictionary()) states.push_back(OcVisible(groups));
    for (int i = 0; groups.isArray() && i < std::min(groups.getArrayNItems(), 1000); ++i) {
      QPDFObjectHandle g = groups.getArrayItem(i);
      if (g.isDictionary() && NameOf(g.getKey("/Type")) == "OCG") states.push_back(OcVisible(g));
    }
    if (states.empty()) return true;
    // With one group on and one off, AllOn gives hidden, AnyOff visible, AllOff hidden and AnyOn
    // visible. A missing or unknown policy acts as AnyOn. With no states at all the content is
    // visible, decided above.
    const std::string policy = oc.hasKey("/P") ? NameOf(oc.getKey("/P")) : "AnyOn";
    const bool all = std::all_of(states.begin(), states.end(), [](bool b) { return b; });
    const bool any = std::any_of(states.begin(), states.end(), [](bool b) { return b; });
    if (policy == "AllOn") return all;
    if (policy == "AnyOff") return !all;
    if (policy == "AllOff") return !any;
    return any;
  }

  // Only the OC tag with a name as its property list can hide content. The name is looked up in
  // the Properties resources; if it is missing there, that is noted and the content is shown.
  bool MarkedVisible(const std::string& tag, const Object& props) {
    if (tag != "OC") return true;
    if (!props.IsName()) return true;
    QPDFObjectHandle properties =
        fResources.isDictionary() ? fResources.getKey("/Properties") : QPDFObjectHandle();
    QPDFObjectHandle oc =
        properties.isDictionary() ? properties.getKey("/" + props.text) : QPDFObjectHandle();
    if (!oc.isDictionary()) {
      fRes.Skip("Properties " + props.text);
      return true;
    }
    return OcVisible(oc);
  }

  // One hidden level is enough: with visible, hidden, visible on the stack the content stays
  // hidden until the middle one is closed.
  bool Hidden() const { return std::find(fMarked.begin(), fMarked.end(), false) != fMarked.end(); }

  // ---- text ----

  FontRuntimePtr FontByName(const std::string& n) {
    QPDFObjectHandle fonts = fResources.isDictionary() ? fResources.getKey("/Font") : QPDFObjectHandle();
    QPDFObjectHandle font = fonts.isDictionary() ? fonts.getKey("/" + n) : QPDFObjectHandle();
    FontRuntimePtr rt = font.isDictionary() ? fRes.FontOf(font) : nullptr;
    if (!rt) fRes.Skip("Font " + n);
    return rt;
  }

  // Moves down from the start of the line by the leading. The sign is turned because leading is
  // positive downwards: 14 gives a vertical move of -14.
  void NextLine() {
    fTlm = Matrix{1, 0, 0, 1, 0, -fGs.text.leading}.Then(fTlm);
    fTm = fTlm;
  }

  // Lays out one run of strings and adjustments, sends it as a single mark and moves the text
  // matrix past it. Glyph offsets are measured in text space from the matrix at the start of the
  // run. Without a font each byte is one code of width 0.
  void Show(const std::vector<Object>& parts) {
    const TextState& ts = fGs.text;
    TextMark mark;
    mark.font = ts.font ? ts.font->info : nullptr;
    mark.fontSize = ts.size;
    // Taken before the advance below, since the glyph offsets count from here.
    mark.textMatrix = fTm.Then(fGs.ctm);
    mark.ctm = fGs.ctm;
    mark.renderMode = ts.render;
    mark.charSpacing = ts.charSpacing;
    mark.wordSpacing = ts.wordSpacing;
    mark.horizontalScale = ts.hscale;
    mark.rise = ts.rise;
    mark.fillPaint = fGs.fill;
    mark.strokePaint = fGs.stroke;
    mark.state = fGs.facts;
    const double th = ts.hscale / 100;
    const bool type3 = ts.font && ts.font->info && ts.font->info->subtype == "Type3";
    const int32 codeBytes = ts.font && ts.font->info ? ts.font->info->codeBytes : 1;
    double x = 0;
    for (const Object& part : parts) {
      if (part.IsNumber()) {
        // Adjustments are in thousandths of the font size and are subtracted: at size 10 and 100
        // percent, -120 opens a gap of 1.2 and 120 closes one.
        x -= part.number / 1000 * ts.size * th;
        continue;
      }
      if (part.type != Object::Type::kString) continue;
      const std::string& s = part.text;
      for (size_t pos = 0; pos < s.size();) {
        uint32 code = 0;
        // NextCode decides how many bytes make a code and has to return a position beyond `pos`,
        // as the loop moves on by nothing else.
        const size_t next = ts.font ? ts.font->NextCode(s, pos, &code) : pos + 1;
        if (!ts.font) code = uint8(s[pos]);
        const bool single = next - pos == 1;
        pos = next;
        double width = ts.font ? ts.font->WidthOf(code) : 0;
        // Type 3 widths are in glyph space; its matrix maps them to text space.
        const double w0 = type3 ? width * ts.font->info->fontMatrix.a : width / 1000;
        // Sinks get widths in thousandths for Type 3 as well: with a font matrix scale of 0.01, a
        // glyph width of 50 gives 0.5 here and is handed on as 500.
        if (type3) width = w0 * 1000;
        // The list is capped, but the advance below goes on, so text after a very long run keeps
        // its position.
        if (mark.glyphs.size() < (1u << 20)) mark.glyphs.push_back({code, width, x});
        // The glyph's own marks reach the sink before the text mark of the run they belong to.
        if (type3 && !Hidden()) DrawGlyph(*ts.font, code, x);
        // A glyph of width 500 at size 12 with character spacing 0.5 and scale 50 percent advances
        // by (6 + 0.5) times 0.5, which is 3.25. Word spacing is added only for a one-byte code 32
        // in a font whose codes are one byte long, so a two-byte code of the same value gets none.
        x += (w0 * ts.size + ts.charSpacing + (single && code == 32 && codeBytes == 1 ? ts.wordSpacing : 0)) *
             th;
      }
    }
    // Hidden text moves the matrix too, otherwise visible text after a hidden layer would slide
    // into its place.
    fTm = Matrix{1, 0, 0, 1, x, 0}.Then(fTm);
    if (!Hidden() && !mark.glyphs.empty()) {
      Sink().OnText(mark);
      ++fStats.texts;
    }
  }

  // A Type 3 glyph's procedure, drawn as a group of its own at the glyph's place.
  void DrawGlyph(const FontRuntime& font, uint32 code, double x) {
    auto it = font.charProcs.find(code);
    // A code without a procedure draws nothing; its width still counts in Show.
    if (it == font.charProcs.end()) return;
    QPDFObjectHandle proc = it->second, glyphResources = font.resources;
    if (!proc.isStream()) return;
    if (fDepth >= kMaxFormDepth) return Skip("(glyphs nested too deep)");
    const TextState& ts = fGs.text;
    // Size and horizontal scale, then the offset in the run and the rise. `x` already includes the
    // horizontal scale, so it is not scaled again. With a font matrix of 0.001 and size 10, 1000
    // glyph units become 10 text units.
    const Matrix toText{ts.size * ts.hscale / 100, 0, 0, ts.size, x, ts.rise};
    const Matrix m = font.info->fontMatrix.Then(toText).Then(fTm).Then(fGs.ctm);
    if (!m.IsFinite()) return;
    std::vector<uint8> content;
    // Cached fails only when the page's content budget is spent, and then the whole page stops,
    // not just this glyph.
    if (!Cached(proc, &content)) throw Stop();
    GroupInfo g;
    g.kind = GroupInfo::Kind::kGlyph;
    g.matrix = m;
    g.state = fGs.facts;
    g.name = std::to_string(code);
    // A font without resources of its own borrows those of the content that shows it.
    Nested(g, content, glyphResources.isDictionary() ? glyphResources : fResources, m);
  }

  // ---- forms, images, shadings, patterns ----

  // A stream's decoded content, from the page's cache; false when the page's budget is spent.
  bool Cached(QPDFObjectHandle stream, std::vector<uint8>* out) {
    if (stream.isIndirect()) {
      auto it = fContentCache.find(stream.getObjGen());
      if (it != fContentCache.end()) {
        *out = it->second;
        return true;
      }
    }
    if (!Decode(stream, out)) return false;
    if (stream.isIndirect()) fContentCache[stream.getObjGen()] = *out;
    return true;
  }

  // Runs `content` inside a group of its own: a state of its own (saved and restored), the group's
  // matrix as its CTM, its marked content closed at its end.
  void Nested(const GroupInfo& g, const std::vector<uint8>& content, QPDFObjectHandle resources,
              const Matrix& m, const double* clipBox = nullptr) {
    // Begun before the clip box is set, and ended after CloseAll, so the group encloses the clips
    // opened in it.
    Sink().BeginGroup(g);
    ++fStats.groups;
    // The depth before the caller's state is pushed: closing down to it pops that state too, along
    // with any q the content left open.
    const size_t level = fStack.size();
    fStack.push_back(fGs);
    fGs.clips = 0;
    fGs.ctm = m;
    if (g.kind == GroupInfo::Kind::kTransparency) {
      // A transparency group is composited with the state's alpha, blend mode and soft mask; inside
      // it they start afresh.
      fGs.facts.fillAlpha = fGs.facts.strokeAlpha = 1;
      fGs.facts.blendMode = "Normal";
      fGs.facts.softMask = SoftMask::kNone;
    }
    if (clipBox) {
      Path box;
      // The box is clipped as a path under the group's matrix, so with a rotated matrix it is a
      // turned rectangle and not the upright box around it.
      const double xs[4] = {clipBox[0], clipBox[2], clipBox[2], clipBox[0]};
      const double ys[4] = {clipBox[1], clipBox[1], clipBox[3], clipBox[3]};
      for (int i = 0; i < 4; ++i) {
        PathSegment s;
        s.op = i == 0 ? PathSegment::Op::kMove : PathSegment::Op::kLine;
        s.pts[0] = xs[i], s.pts[1] = ys[i];
        box.push_back(s);
      }
      PathSegment close;
      close.op = PathSegment::Op::kClose;
      box.push_back(close);
      Sink().BeginClip(box, m, false);
      // Counted like a clip of the content itself, so CloseAll ends it with the others.
      ++fGs.clips;
    }
    // The caller may have a path under construction, and painting inside would clear it.
    const Path savedPath = fPath;
    fPath.clear();
    ++fDepth;
    try {
      Run(content, resources, m);
    } catch (...) {
      --fDepth;
      // Even when the page stops in the middle of nested content, the clips and the group are
      // ended on the way out, so the sink still sees matching begin and end calls.
      CloseAll(level);
      Sink().EndGroup();
      throw;
    }
    --fDepth;
    fPath = savedPath;
    CloseAll(level);
    Sink().EndGroup();
  }

  // Draws an image or runs a form. An XObject with hidden optional content is left out whole. A
  // form inside hidden marked content still runs, and its marks are held back because the
  // marked-content stack is shared with it.
  void DrawXObject(const std::string& n) {
    QPDFObjectHandle xobjects =
        fResources.isDictionary() ? fResources.getKey("/XObject") : QPDFObjectHandle();
    QPDFObjectHandle x = xobjects.isDictionary() ? xobjects.getKey("/" + n) : QPDFObjectHandle();
    if (!x.isStream()) {
      fRes.Skip("XObject " + n);
      return;
    }
    QPDFObjectHandle d = x.getDict();
    if (d.hasKey("/OC") && !OcVisible(d.getKey("/OC"))) return;
    const std::string subtype = NameOf(d.getKey("/Subtype"));
    if (subtype == "Image") {
      if (!Hidden()) ImageXObject(x, n);
      return;
    }
    if (subtype != "Form") {
      fRes.Skip("XObject " + n + " (" + (subtype.empty() ? "no subtype" : subtype) + ")");
      return;
    }
    if (fDepth >= kMaxFormDepth) return Skip("(forms nested too deep)");
    const QPDFObjGen id = x.getObjGen();
    // Catches a form that reaches itself directly or through other forms; the id is in the set
    // only while the form runs, so drawing the same form twice in a row is fine.
    if (x.isIndirect() && fActiveForms.count(id)) return Skip("(a form that draws itself)");
    std::vector<uint8> content;
    if (!Cached(x, &content)) throw Stop();
    GroupInfo g;
    g.name = n;
    g.state = fGs.facts;
    // Form space goes through the form's own matrix first and then the CTM at the point of use.
    // This is also the base for patterns used inside.
    g.matrix = MatrixOf(d.getKey("/Matrix")).Then(fGs.ctm);
    std::vector<double> bbox;
    QPDFObjectHandle b = d.getKey("/BBox");
    for (int i = 0; b.isArray() && i < std::min(b.getArrayNItems(), 4); ++i)
      bbox.push_back(NumberOf(b.getArrayItem(i), 0));
    // Only a box with all four numbers is used; otherwise no clip is set.
    if (bbox.size() == 4) std::copy(bbox.begin(), bbox.end(), g.bbox);
    QPDFObjectHandle group = d.getKey("/Group");
    if (group.isDictionary() && NameOf(group.getKey("/S")) == "Transparency") {
      g.kind = GroupInfo::Kind::kTransparency;
      g.isolated = group.getKey("/I").isBool() && group.getKey("/I").getBoolValue();
      g.knockout = group.getKey("/K").isBool() && group.getKey("/K").getBoolValue();
      if (group.hasKey("/CS")) g.groupSpace = fRes.ColorSpaceOf(group.getKey("/CS"), fResources);
    }
    // A form without resources of its own looks names up in those of the content that draws it.
    QPDFObjectHandle resources = d.hasKey("/Resources") ? d.getKey("/Resources") : fResources;
    if (x.isIndirect()) fActiveForms.insert(id);
    try {
      Nested(g, content, resources, g.matrix, bbox.size() == 4 ? g.bbox : nullptr);
    } catch (...) {
      fActiveForms.erase(id);
      throw;
    }
    fActiveForms.erase(id);
  }

  // Completes and sends an image whose size is already set. Only a stencil mask takes the fill
  // paint, since it has no colours of its own.
  void FinishImage(ImageMark& m) {
    m.ctm = fGs.ctm;
    m.state = fGs.facts;
    if (m.imageMask) m.fillPaint = fGs.fill;
    // An image fills the unit square, so the lengths of the matrix's two axes are its printed
    // sides, also when rotated. 600 pixels across 144 units give 600 times 72 over 144, which is
    // 300 per inch. A side of almost no length gives 0 instead of a division by zero.
    const double sx = std::hypot(m.ctm.a, m.ctm.b), sy = std::hypot(m.ctm.c, m.ctm.d);
    m.ppiX = sx > 1e-9 ? m.width * 72.0 / sx : 0;
    m.ppiY = sy > 1e-9 ? m.height * 72.0 / sy : 0;
    Sink().OnImage(m);
    ++fStats.images;
  }

  // A single name and an array of names both become a list, in the order given; anything else
  // gives an empty list, which means no filter.
  static std::vector<std::string> FiltersOf(QPDFObjectHandle f) {
    std::vector<std::string> out;
    if (f.isName()) out.push_back(NameOf(f));
    for (int i = 0; f.isArray() && i < std::min(f.getArrayNItems(), 16); ++i)
      out.push_back(NameOf(f.getArrayItem(i)));
    return out;
  }

  // Collects the facts of an image and, if the sink wants them, its decoded samples. An image
  // without pixels, or one without a colour space that is neither a mask nor JPX, is noted and not
  // drawn.
  void ImageXObject(QPDFObjectHandle x, const std::string& n) {
    QPDFObjectHandle d = x.getDict();
    ImageMark m;
    m.name = n;
    // The clamp comes before the conversion, so a huge or negative size cannot overflow the
    // integer. A missing size becomes 0 and is refused below.
    m.width = int32(std::clamp(NumberOf(d.getKey("/Width"), 0), 0.0, 1.0e6));
    m.height = int32(std::clamp(NumberOf(d.getKey("/Height"), 0), 0.0, 1.0e6));
    m.imageMask = d.getKey("/ImageMask").isBool() && d.getKey("/ImageMask").getBoolValue();
    m.interpolate = d.getKey("/Interpolate").isBool() && d.getKey("/Interpolate").getBoolValue();
    m.bitsPerComponent = m.imageMask ? 1 : int32(NumberOf(d.getKey("/BitsPerComponent"), 8));
    m.filters = FiltersOf(d.getKey("/Filter"));
    m.softMask = d.getKey("/SMask").isStream();
    m.mask = d.hasKey("/Mask");
    if (!m.imageMask) {
      m.space = d.hasKey("/ColorSpace") ? fRes.ColorSpaceOf(d.getKey("/ColorSpace"), fResources) : nullptr;
      // JPX images may carry their colour space inside; the others must name one.
      const bool jpx = std::find(m.filters.begin(), m.filters.end(), "JPXDecode") != m.filters.end();
      if (!m.space && !jpx) {
        fRes.Skip("XObject " + n + " (image without a colour space)");
        return;
      }
    }
    if (m.width <= 0 || m.height <= 0) {
      fRes.Skip("XObject " + n + " (image without pixels)");
      return;
    }
    if (Sink().WantsImageSamples()) {
      const uint64 room = kMaxImageSampleBytes - std::min(kMaxImageSampleBytes, fSampleBytes);
      auto samples = std::make_shared<std::vector<uint8>>();
      bool capped = false;
      // All filters are undone here, lossy ones included, unlike for content streams. If decoding
      // fails or would exceed the page's sample budget, the image is still sent, just without
      // samples.
      if (ResourceReader::ReadStream(x, room, qpdf_dl_all, samples.get(), &capped) && !capped) {
        fSampleBytes += samples->size();
        m.samples = samples;
      }
    }
    FinishImage(m);
  }

  // BI <dict> ID <data> EI: the data ends where its size says (no filter) or before the first EI
  // that stands alone.
  void InlineImage(Lexer& lex) {
    Object dict;
    dict.type = Object::Type::kDict;
    for (;;) {
      Object key = lex.Next();
      if (key.type == Object::Type::kEnd) return Skip("BI (not closed)");
      if (key.IsKeyword("ID")) break;
      if (!key.IsName()) return Skip("BI (malformed)");
      Object value = lex.Next();
      if (value.type == Object::Type::kEnd || value.type == Object::Type::kError)
        return Skip("BI (malformed)");
      // Entries beyond 64 are read but not kept, so the lexer still arrives at ID.
      if (dict.dict.size() < 64) dict.dict.emplace_back(key.text, std::move(value));
    }
    size_t start = lex.Position();
    const uint8* data = lex.Data();
    const size_t size = lex.Size();
    // One white-space byte separates ID from the data. Only one is skipped, since the next may
    // already be a sample.
    if (start < size && Lexer::IsWhite(data[start])) ++start;
    // Inline images may use full or abbreviated keys; if both are present the full one wins.
    const auto get = [&](const char* a, const char* b) -> const Object* {
      const Object* o = dict.Find(a);
      return o ? o : dict.Find(b);
    };
    ImageMark m;
    m.inlineImage = true;
    const Object* w = get("Width", "W");
    const Object* h = get("Height", "H");
    const Object* bpc = get("BitsPerComponent", "BPC");
    const Object* mask = get("ImageMask", "IM");
    const Object* cs = get("ColorSpace", "CS");
    const Object* filter = get("Filter", "F");
    m.width = w && w->IsNumber() ? int32(std::clamp(w->number, 0.0, 1.0e6)) : 0;
    m.height = h && h->IsNumber() ? int32(std::clamp(h->number, 0.0, 1.0e6)) : 0;
    m.imageMask = mask && mask->type == Object::Type::kBool && mask->boolean;
    m.bitsPerComponent = m.imageMask ? 1 : bpc && bpc->IsNumber() ? int32(bpc->number) : 8;
    if (filter && filter->IsName()) m.filters.push_back(filter->text);
    if (filter && filter->type == Object::Type::kArray) {
      for (const Object& f : filter->items) {
        if (f.IsName()) m.filters.push_back(f.text);
      }
    }
    if (!m.imageMask && cs) m.space = InlineSpace(*cs);
    size_t end = size;
    const int32 comps = m.space ? std::max(m.space->components, 1) : 1;
    if (m.filters.empty() && m.width > 0 && m.height > 0 && m.bitsPerComponent > 0 &&
        m.bitsPerComponent <= 16) {
      // Rows are padded to whole bytes: 10 pixels of one component at 1 bit take (10 + 7) / 8, so
      // 2 bytes, and 4 rows take 8. The arithmetic is in 64 bits because the sides can each reach
      // a million. Knowing the size matters as raw samples may contain the letters EI.
      const uint64 row = (uint64(m.width) * uint64(comps) * uint64(m.bitsPerComponent) + 7) / 8;
      const uint64 bytes = row * uint64(m.height);
      end = bytes <= size - start ? start + size_t(bytes) : size;
    } else {
      for (size_t p = start; p + 1 < size; ++p) {
        // The letters must have white space before them, or stand at the very start, and white
        // space, a delimiter or the end after them. In "xEI " they are therefore taken as data.
        if (data[p] == 'E' && data[p + 1] == 'I' && (p == start || Lexer::IsWhite(data[p - 1])) &&
            (p + 2 >= size || Lexer::IsWhite(data[p + 2]) || Lexer::IsDelimiter(data[p + 2]))) {
          end = p;
          break;
        }
      }
    }
    // Done before the checks that may reject the image, so that its bytes are not read as
    // operators even when it is not drawn.
    lex.Seek(end);
    Object ei = lex.Next();
    if (!ei.IsKeyword("EI")) Skip("BI (no EI)");
    if (++fStats.operators > kMaxOperators) throw Stop();
    if ((!m.space && !m.imageMask) || m.width <= 0 || m.height <= 0) return Skip("BI (unusable image)");
    // Only unfiltered data can be handed on as samples, as nothing here decodes the filters of an
    // inline image.
    if (Sink().WantsImageSamples() && m.filters.empty()) {
      m.samples = std::make_shared<std::vector<uint8>>(data + std::min(start, end), data + end);
    }
    if (!Hidden()) FinishImage(m);
  }

  // Resolves the colour space of an inline image: a device name in long or short form, another
  // name through the resources, or an indexed array. Null means the image cannot be used, unless
  // it is a mask.
  SpacePtr InlineSpace(const Object& cs) {
    if (cs.IsName()) {
      const std::string& n = cs.text;
      if (n == "G" || n == "DeviceGray") return ResourceReader::Device(Family::kDeviceGray);
      if (n == "RGB" || n == "DeviceRGB") return ResourceReader::Device(Family::kDeviceRGB);
      if (n == "CMYK" || n == "DeviceCMYK") return ResourceReader::Device(Family::kDeviceCMYK);
      return SpaceByName(n);
    }
    // [/I base hival lookup] with a base of a device name.
    if (cs.type == Object::Type::kArray && cs.items.size() == 4 && cs.items[0].IsName() &&
        (cs.items[0].text == "I" || cs.items[0].text == "Indexed") && cs.items[2].IsNumber() &&
        cs.items[3].type == Object::Type::kString) {
      SpacePtr base = InlineSpace(cs.items[1]);
      const double hival = cs.items[2].number;
      // An index fits in one byte, and a palette cannot be based on another palette; the recursive
      // call above may well return one, so it is refused here.
      if (!base || base->family == Family::kIndexed || hival < 0 || hival > 255) return nullptr;
      auto s = std::make_shared<ColorSpace>();
      s->family = Family::kIndexed;
      s->components = 1;
      s->base = base;
      s->hival = int32(hival);
      s->lookup.assign(cs.items[3].text.begin(), cs.items[3].text.end());
      // Makes the table exactly as long as its indexes need, so a lookup cannot run past it: a
      // highest index of 3 over RGB needs 4 times 3, or 12 bytes. Missing bytes become 0 and
      // surplus ones are cut.
      s->lookup.resize(size_t(s->hival + 1) * size_t(base->components), 0);
      return s;
    }
    fRes.Skip("ColorSpace (inline)");
    return nullptr;
  }

  // Paints a shading over the current clip without using the path. An unusable one is noted even
  // in hidden content, because the layer check comes after the lookup.
  void Shade(const std::string& n) {
    QPDFObjectHandle shadings =
        fResources.isDictionary() ? fResources.getKey("/Shading") : QPDFObjectHandle();
    QPDFObjectHandle sh = shadings.isDictionary() ? shadings.getKey("/" + n) : QPDFObjectHandle();
    ShadingPtr s = sh.isNull() ? nullptr : fRes.ShadingOf(sh, fResources);
    if (!s) {
      fRes.Skip("Shading " + n);
      return;
    }
    if (Hidden()) return;
    ShadingMark m;
    m.shading = s;
    m.ctm = fGs.ctm;
    m.state = fGs.facts;
    Sink().OnShading(m);
    ++fStats.shadings;
  }

  // Builds a pattern for the paint that names it. The object is new on each call, since name and
  // matrix depend on the place of use, while a tiling cell is recorded once and shared. Null means
  // the pattern cannot be used and was noted.
  PatternPtr PatternByName(const std::string& n) {
    QPDFObjectHandle patterns =
        fResources.isDictionary() ? fResources.getKey("/Pattern") : QPDFObjectHandle();
    QPDFObjectHandle p = patterns.isDictionary() ? patterns.getKey("/" + n) : QPDFObjectHandle();
    QPDFObjectHandle d = p.isStream() ? p.getDict() : p;
    if (!d.isDictionary()) {
      fRes.Skip("Pattern " + n);
      return nullptr;
    }
    auto pattern = std::make_shared<Pattern>();
    pattern->name = n;
    pattern->patternType = int32(NumberOf(d.getKey("/PatternType"), 0));
    // A pattern is anchored to the start of the page or form it is used in, not to the CTM of the
    // moment: cm operators before scn do not move it.
    pattern->matrix = MatrixOf(d.getKey("/Matrix")).Then(fBase);
    if (pattern->patternType == 2) {
      pattern->shading = fRes.ShadingOf(d.getKey("/Shading"), fResources);
      if (!pattern->shading) {
        fRes.Skip("Pattern " + n);
        return nullptr;
      }
      return pattern;
    }
    if (pattern->patternType != 1 || !p.isStream()) {
      fRes.Skip("Pattern " + n);
      return nullptr;
    }
    pattern->paintType = NumberOf(d.getKey("/PaintType"), 1) == 2 ? 2 : 1;
    pattern->tilingType = int32(std::clamp(NumberOf(d.getKey("/TilingType"), 1), 1.0, 3.0));
    QPDFObjectHandle b = d.getKey("/BBox");
    for (int i = 0; b.isArray() && i < std::min(b.getArrayNItems(), 4); ++i)
      pattern->bbox[i] = NumberOf(b.getArrayItem(i), 0);
    pattern->xStep = NumberOf(d.getKey("/XStep"), 0);
    pattern->yStep = NumberOf(d.getKey("/YStep"), 0);
    // The cell is recorded once per pattern object, in pattern space.
    const QPDFObjGen id = p.getObjGen();
    auto cached = p.isIndirect() ? fCells.find(id) : fCells.end();
    if (cached != fCells.end()) {
      pattern->cell = cached->second;
      return pattern;
    }
    // A pattern that uses itself, or is nested too deep, comes back without a cell. The set of
    // active ids is the one forms use, so a cycle through both is caught.
    if (fDepth >= kMaxFormDepth || (p.isIndirect() && fActiveForms.count(id))) {
      Skip("(patterns nested too deep)");
      return pattern;
    }
    std::vector<uint8> content;
    if (!Cached(p, &content)) throw Stop();
    auto cell = std::make_shared<Recording>();
    Recorder recorder(*cell, Sink().WantsImageSamples());
    // The cell's marks go to the recording, drawn in a fresh state (a pattern ignores the state
    // it is used in, save an uncoloured pattern's colour).
    GState saved = fGs;
    std::vector<GState> savedStack;
    // With an empty stack, a surplus Q in the cell cannot restore a state of the caller.
    savedStack.swap(fStack);
    std::vector<bool> savedMarked;
    // Recorded as visible even if the pattern is first used in a hidden layer; the cell is cached,
    // and later uses outside that layer need its marks.
    savedMarked.swap(fMarked);
    fGs = GState{};
    // Swapped before Nested, so the cell's group and clips go to the recording as well. The
    // destructor puts the former sink back on a normal return and on an exception.
    SinkSwap swap(this, &recorder);
    GroupInfo g;
    g.kind = GroupInfo::Kind::kPatternCell;
    g.name = n;
    std::copy(pattern->bbox, pattern->bbox + 4, g.bbox);
    if (p.isIndirect()) fActiveForms.insert(id);
    try {
      Nested(g, content, d.hasKey("/Resources") ? d.getKey("/Resources") : fResources, Matrix{},
             pattern->bbox);
    } catch (...) {
      if (p.isIndirect()) fActiveForms.erase(id);
      fGs = saved;
      fStack.swap(savedStack);
      fMarked.swap(savedMarked);
      throw;
    }
    if (p.isIndirect()) fActiveForms.erase(id);
    fGs = saved;
    fStack.swap(savedStack);
    fMarked.swap(savedMarked);
    pattern->cell = cell;
    // Stored only after the whole cell has run, so a recording broken off by a stop is not reused.
    if (p.isIndirect()) fCells[id] = cell;
    return pattern;
  }

  // Sends marks to another sink for the life of the object (a pattern's cell).
  struct SinkSwap {
    SinkSwap(Interpreter* in, MarkSink* to) : fIn(in), fWas(in->fSinkPtr) { in->fSinkPtr = to; }
    ~SinkSwap() { fIn->fSinkPtr = fWas; }
    Interpreter* fIn;
    MarkSink* fWas;
  };

  MarkSink& Sink() const { return *fSinkPtr; }

  QPDF& fPdf;
  const Options& fOptions;
  // The sink marks go to: the caller's, or a pattern cell's recorder while one is recorded.
  MarkSink* fSinkPtr;
  Statistics& fStats;
  ResourceReader fRes;
  GState fGs;
  std::vector<GState> fStack;
  Path fPath;
  // The current point and the start of the current subpath, in the coordinates of the path
  // operators, before the CTM.
  double fCurX = 0, fCurY = 0, fStartX = 0, fStartY = 0;
  bool fClipPending = false, fClipEvenOdd = false;
  // The text matrix, which moves with the glyphs shown, and the line matrix, which stays at the
  // start of the line for the next Td or T*.
  Matrix fTm, fTlm;
  // The matrix at the start of the content now running: the identity for the page and for pattern
  // cells, and the group's matrix for forms and glyphs.
  Matrix fBase;
  QPDFObjectHandle fResources;
  // One entry for each open marked-content sequence, false where its layer is hidden.
  std::vector<bool> fMarked;
  std::map<QPDFObjGen, bool> fLayers;
  std::map<QPDFObjGen, std::vector<uint8>> fContentCache;
  std::map<QPDFObjGen, std::shared_ptr<const Recording>> fCells;
  std::set<QPDFObjGen> fActiveForms;
  // How many groups are running inside each other; forms, glyphs and pattern cells share one
  // limit.
  int fDepth = 0;
  // Decoded sample bytes of image XObjects so far, a budget apart from that of the content
  // streams.
  uint64 fSampleBytes = 0;
};

}  // namespace

// Opens the PDF, finds the page, reports its box and rotation and runs it into the sink. Failures
// come back as a reason with `ok` left false, while a page stopped by a cap is still `ok` and says
// so in its statistics. The sink may already have received marks when an exception ends the run.
PageResult InterpretPage(const std::vector<uint8>& bytes, int32 pageIndex, const Options& options,
                         MarkSink& sink) {
  PageResult r;
  std::string why;
  // Comes before qpdf opens the data, so a file that fails this check is not parsed by it.
  if (!CheckObjectStreams(bytes, &why)) {
    r.reason = "not a readable PDF file: " + why;
    return r;
  }
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(true);
    // qpdf reads from this memory without copying it, so `bytes` must stay unchanged for as long
    // as `pdf` lives.
    pdf.processMemoryFile("placed PDF", reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    // Set before the index is checked, so the caller learns the page count even when it asked for
    // a page that is not there.
    r.pageCount = int32(std::min<size_t>(pages.size(), INT32_MAX));
    if (pageIndex < 0 || size_t(pageIndex) >= pages.size()) {
      // The index counts from 0 and the message from 1; widening first keeps the addition from
      // overflowing at the largest index.
      r.reason = "the PDF has " + std::to_string(pages.size()) + " page" + (pages.size() == 1 ? "" : "s") +
                 "; page " + std::to_string(int64(pageIndex) + 1) + " is not there";
      return r;
    }
    QPDFPageObjectHelper& page = pages[size_t(pageIndex)];
    QPDFObjectHandle box = page.getAttribute("/CropBox", false);
    if (!box.isArray()) box = page.getAttribute("/MediaBox", false);
    double v[4] = {0, 0, 612, 792};
    if (box.isArray() && box.getArrayNItems() == 4) {
      // An entry that is not a number keeps the default for its position.
      for (int i = 0; i < 4; ++i) v[i] = NumberOf(box.getArrayItem(i), v[i]);
    }
    // A box may name any two opposite corners: [600 800 0 0] becomes 0, 0, 600, 800.
    r.cropBox[0] = std::min(v[0], v[2]), r.cropBox[1] = std::min(v[1], v[3]);
    r.cropBox[2] = std::max(v[0], v[2]), r.cropBox[3] = std::max(v[1], v[3]);
    const int64 rotate = int64(NumberOf(page.getAttribute("/Rotate", false), 0));
    // Brings the angle into 0 to 359 and then down to a quarter turn: -90 becomes 270, 450 becomes
    // 90 and 100 becomes 90.
    r.rotate = int32(((rotate % 360) + 360) % 360 / 90 * 90);
    QPDFObjectHandle intents = pdf.getRoot().getKey("/OutputIntents");
    r.outputIntent = intents.isArray() && intents.getArrayNItems() > 0;
    // The statistics are written straight into the result, so what was counted before an exception
    // is still reported.
    Interpreter in(pdf, options, sink, r.stats);
    in.RunPage(page);
    r.ok = true;
  } catch (const std::exception& e) {
    r.reason = std::string("not a readable PDF file: ") + FileReader::Excerpt(e.what(), 160);
  }
  return r;
}

}  // namespace pdf
}  // namespace hostplaced
