// The artwork tree: one spread's recorded drawing as records in one growing byte buffer (groups,
// marks and the contexts the drawing's markers open), linked by 32-bit offsets, written once by
// BuildArtworkTree and then read by index by every artwork info. The record layout is the contract
// between the writer and the readers.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "host/GridArea.h"
#include "host/IDs.h"
#include "host/InterfacePtr.h"
#include "host/QGMClient.h"
#include "host/QRMatrix.h"
#include "host/QRRect.h"
#include "host/Types.h"
#include "host/UID.h"

class IPreflightArtworkPaintInfo;

namespace artwork {

// Record kinds; the kind fixes a record's size.
enum class RecordKind : uint32 {
  kNone = 0,
  kRoot = 1,
  kGroup = 2,
  kMark = 3,
  kShapeContext = 4,
  kTextRunContext = 5,
  kOPIContext = 6,
  kTableContext = 7,
};

constexpr bool IsContextKind(RecordKind k) {
  return k >= RecordKind::kShapeContext && k <= RecordKind::kTableContext;
}

// Header of every record; all numbers unsigned 32-bit in machine order.
namespace header {
constexpr uint32 kKind = 0, kParent = 4, kNextSibling = 8, kFirstChild = 12, kLastChild = 16;
constexpr uint32 kSize = 20;
}  // namespace header

// Group record (kind 2).
namespace group {
constexpr uint32 kPath = 24, kPathMatrix = 32, kColorSpace = 56, kMatrix = 64;
constexpr uint32 kSize = 88;
}  // namespace group

// Mark record (kind 3).
namespace mark {
constexpr uint32 kPath = 24, kPathMatrix = 32, kColorPaint = 56, kColorMatrix = 64, kAlphaPaint = 88,
                 kAlphaMatrix = 96, kAlpha = 120, kOverprint = 124, kOverprintMode = 125, kBlendingMode = 128,
                 kRenderIntent = 132;
constexpr uint32 kSize = 136;
}  // namespace mark

// Shape context (kind 4): the page item's UID and the subpart drawn.
namespace shape {
constexpr uint32 kItem = 20, kSubpart = 24;
constexpr uint32 kSize = 28;
}  // namespace shape

// Text-run context (kind 5): the nine words of the wax-run block, the run index, the class.
namespace textrun {
constexpr uint32 kWords = 20, kIndex = 56, kClass = 60;
constexpr uint32 kWordCount = 9;
constexpr uint32 kSize = 64;
}  // namespace textrun

// Table context (kind 7): frame UID, model UID and the cell area, as the table-area block.
namespace table {
constexpr uint32 kWords = 20;
constexpr uint32 kWordCount = 6;
constexpr uint32 kSize = 44;
}  // namespace table

constexpr uint32 kRootSize = header::kSize;
constexpr uint32 kOPISize = header::kSize;

// The size of a record of `kind`; 0 for no kind.
uint32 RecordSize(RecordKind kind);

// The first step the buffer grows by; later steps double the capacity.
constexpr uint32 kFirstGrowth = 16384;
// Nested groups (and patterns inside patterns) the builder descends into; what lies deeper is left
// out of the tree.
constexpr int32 kMaxDepth = 256;
// The buffer never grows past this many bytes (a record beyond it is not added).
constexpr uint64 kMaxBufferBytes = uint64(1) << 31;

class ArtworkTree {
 public:
  // An empty tree of the spread: the first 4 bytes reserved (index 0 names no record) and the root.
  explicit ArtworkTree(const UIDRef& spread);
  ArtworkTree(const ArtworkTree&) = delete;
  ArtworkTree& operator=(const ArtworkTree&) = delete;

  void AddRef() { ++fRefCount; }
  // The last release drops every graphics-manager reference of the records and the tree.
  void Release();
  uint32 GetRefCount() const { return fRefCount; }

  // Reserves `size` bytes (rounded up to 4) at the end; 0 when the buffer cannot grow.
  uint32 AllocTreeRecord(uint32 size);
  // Appends a record (bytes carry the kind at offset 0) as the last child of `parent`; 0 when it
  // cannot be reserved.
  uint32 AppendTreeRecord(uint32 parent, uint32 size, const void* bytes);

  uint32 GetRootIndex() const { return fRoot; }
  uint32 GetUsed() const { return fUsed; }
  uint32 GetCapacity() const { return fCapacity; }
  const UIDRef& GetSpreadRef() const { return fSpread; }
  IDataBase* GetDataBase() const { return fSpread.GetDataBase(); }
  // What the drawing covered (the spread whole, or the union of its page areas) in the drawing's
  // coordinates; renderings are clipped to it. Nothing when it is not known.
  void SetDrawnArea(const QRRect& area) { fDrawnArea = area; }
  const std::optional<QRRect>& GetDrawnArea() const { return fDrawnArea; }

  // Readers: each answers its neutral value for an index that does not hold a whole record of the
  // kind asked (0, past the used bytes, unaligned, not where a record begins, or another kind).
  RecordKind GetKind(uint32 index) const;
  uint32 GetParent(uint32 index) const;
  uint32 GetNextSibling(uint32 index) const;
  uint32 GetFirstChild(uint32 index) const;
  uint32 GetLastChild(uint32 index) const;
  // The group matrix of a group, the path matrix of a mark, identity for the rest.
  QRMatrix GetMatrix(uint32 index) const;
  // A group's path matrix; identity for the rest.
  QRMatrix GetGroupPathMatrix(uint32 index) const;
  // A group's blending colour space (a new reference), empty for the rest.
  qgmclient::GraphicsRef GetGroupColorSpace(uint32 index) const;
  double GetAlpha(uint32 index) const;
  bool IsOverprint(uint32 index) const;
  bool GetOverprintMode(uint32 index) const;
  // kQGMBlendLeft and kQGMIntentLeft when not a mark.
  int32 GetBlendingMode(uint32 index) const;
  uint32 GetRenderIntent(uint32 index) const;
  // A mark's paints (new references) with their matrices; empty holders when not a mark.
  qgmclient::GraphicsRef GetColorPaint(uint32 index, QRMatrix* matrix) const;
  qgmclient::GraphicsRef GetAlphaPaint(uint32 index, QRMatrix* matrix) const;
  // A group's or mark's path; empty for other kinds.
  qgmclient::GraphicsRef GetPath(uint32 index, QRMatrix* matrix) const;
  bool IsOPIContext(uint32 index) const;
  // Nil database and kInvalidUID when not a shape context or when its UID is kInvalidUID.
  UIDRef GetShapeItem(uint32 index) const;
  ClassID GetShapeSubpart(uint32 index) const;
  // False when not a text-run context.
  bool GetTextRun(uint32 index, uint32 words[textrun::kWordCount], uint32* runIndex, ClassID* cls) const;
  // False when not a table context.
  bool GetTable(uint32 index, uint32 words[table::kWordCount]) const;

  // The paint info made last for a mark of this tree, with what it was made of: marks drawn one after
  // the other often share one paint (a frame's fill and stroke, a text's marks), and an info answers
  // only from its paint, matrix and overprint. The info holds its paint, so the key stays that paint.
  struct KeptPaintInfo {
    ZIBRef paint = nullptr;
    QRMatrix matrix;
    bool overprint = false;
    InterfacePtr<IPreflightArtworkPaintInfo> info;
  };
  KeptPaintInfo& GetKeptPaintInfo() const { return fKeptPaint; }

  // The counted reference stored at `offset` of a record of `kind` (borrowed); nil when none.
  ZIBRef PeekRef(uint32 index, RecordKind kind, uint32 offset) const;
  // The raw word at `offset` of a record of `kind` (0 when the record is not whole).
  uint32 ReadWord(uint32 index, RecordKind kind, uint32 offset) const;

  // Writers used while the tree is built. References are stored with memcpy: the 8-byte fields lie
  // at 4-byte-aligned offsets.
  void WriteWord(uint32 index, uint32 offset, uint32 value);
  void WriteRef(uint32 index, uint32 offset, ZIBRef adopted);
  void WriteMatrix(uint32 index, uint32 offset, const QGMMatrix& m);

 private:
  ~ArtworkTree();
  bool Holds(uint32 index, RecordKind kind) const;
  uint32 ReadWord0(uint32 index) const;
  QGMMatrix ReadQGMMatrix(uint32 index, uint32 offset) const;
  bool Grow(uint64 needed);

  bool StartsRecord(uint32 index) const { return (fStarts[index >> 7] >> ((index >> 2) & 31)) & 1u; }

  std::unique_ptr<uint8[]> fBuffer;
  // One bit per word of the buffer: set where a record begins. An index that points into a record
  // (an identifier made up, or kept from a tree that is gone) names none, rather than having the
  // record's inner bytes read as a kind and counted references.
  std::vector<uint32> fStarts;
  uint32 fCapacity = 0;
  uint32 fUsed = 0;
  uint32 fRefCount = 0;
  uint32 fRoot = 0;
  UIDRef fSpread;
  std::optional<QRRect> fDrawnArea;
  mutable KeptPaintInfo fKeptPaint;
};

// A counted holder of a tree.
class ArtworkTreeRef {
 public:
  ArtworkTreeRef() = default;
  explicit ArtworkTreeRef(ArtworkTree* tree) : fTree(tree) {
    if (fTree) fTree->AddRef();
  }
  ArtworkTreeRef(const ArtworkTreeRef& o) : ArtworkTreeRef(o.fTree) {}
  ArtworkTreeRef(ArtworkTreeRef&& o) noexcept : fTree(std::exchange(o.fTree, nullptr)) {}
  ArtworkTreeRef& operator=(ArtworkTreeRef o) noexcept {
    std::swap(fTree, o.fTree);
    return *this;
  }
  ~ArtworkTreeRef() {
    if (fTree) fTree->Release();
  }
  ArtworkTree* get() const { return fTree; }
  ArtworkTree* operator->() const { return fTree; }
  ArtworkTree& operator*() const { return *fTree; }
  explicit operator bool() const { return fTree != nullptr; }

 private:
  ArtworkTree* fTree = nullptr;
};

// A tree and the index of one of its records.
struct ArtworkTreeNode {
  ArtworkTreeRef tree;
  uint32 index = 0;
};

// A new tree of `spread`, with one reference for the caller.
ArtworkTreeRef MakeArtworkTree(const UIDRef& spread);

// Walks the recorded group into the tree under its root. Graphics-manager errors are raised
// (ZIBError); the tree keeps what was appended before.
void BuildArtworkTree(ArtworkTree& tree, ZIBRef group);

}  // namespace artwork
