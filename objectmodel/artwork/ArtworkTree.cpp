// The artwork tree's buffer, readers and builder.
#include "objectmodel/artwork/ArtworkTree.h"

#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "objectmodel/artwork/ArtworkGroupInfos.h"
#include "objectmodel/artwork/IPreflightArtworkPaintInfo.h"

namespace artwork {
namespace {

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8. Near the top of the range the sum
// wraps, so 0xFFFFFFFE gives 0; AllocTreeRecord detects this by a result smaller than its input.
constexpr uint32 RoundUp4(uint32 n) { return (n + 3u) & ~3u; }

QRMatrix ToQRMatrix(const QGMMatrix& m) { return QRMatrix(m.a, m.b, m.c, m.d, m.tx, m.ty); }

// Releases a handle through the binder; never raises (a tree may go while an error unwinds).
void ReleaseHandle(ZIBRef ref) {
  if (!ref) return;
  if (const void* t = ZIBClientGetInterface(ZIBContainerProcs::kName, ZIBContainerProcs::kVersion))
    static_cast<const ZIBContainerProcs*>(t)->Release(ref);
}

// A record's bytes assembled before it is appended.
class RecordBytes {
 public:
  // The bytes start as zero, so a field that is never put reads back as 0 and a handle field as
  // null until WriteRef fills it.
  explicit RecordBytes(RecordKind kind) : fBytes(RecordSize(kind), 0) { Put32(header::kKind, uint32(kind)); }
  // Offsets are not checked here; they must lie within the size of the kind given to the
  // constructor.
  void Put32(uint32 offset, uint32 v) { std::memcpy(&fBytes[offset], &v, sizeof v); }
  void PutFloat(uint32 offset, float v) { std::memcpy(&fBytes[offset], &v, sizeof v); }
  void PutMatrix(uint32 offset, const QGMMatrix& m) { std::memcpy(&fBytes[offset], &m, sizeof m); }
  void Put8(uint32 offset, uint8 v) { fBytes[offset] = v; }
  const uint8* data() const { return fBytes.data(); }
  uint32 size() const { return uint32(fBytes.size()); }

 private:
  std::vector<uint8> fBytes;
};

}  // namespace

// The single source of record sizes. Holds and the destructor's walk take 0 to mean that a stored
// word is no valid kind, so a new kind must be added here before it can be appended or read.
uint32 RecordSize(RecordKind kind) {
  switch (kind) {
    case RecordKind::kRoot:
      return kRootSize;
    case RecordKind::kGroup:
      return group::kSize;
    case RecordKind::kMark:
      return mark::kSize;
    case RecordKind::kShapeContext:
      return shape::kSize;
    case RecordKind::kTextRunContext:
      return textrun::kSize;
    case RecordKind::kOPIContext:
      return kOPISize;
    case RecordKind::kTableContext:
      return table::kSize;
    case RecordKind::kNone:
      break;
  }
  return 0;
}

ArtworkTree::ArtworkTree(const UIDRef& spread) : fSpread(spread) {
  // Uses up the first four bytes so that no record ever gets index 0, which stands for "none" in
  // links and results. The root therefore lands at index 4.
  AllocTreeRecord(4);
  RecordBytes root(RecordKind::kRoot);
  // Parent 0 is not a record, so the root is linked to nothing.
  fRoot = AppendTreeRecord(0, root.size(), root.data());
}

ArtworkTree::~ArtworkTree() {
  // The kept info holds references of its own: it goes first, with the tree's last reference.
  fKeptPaint.info = InterfacePtr<IPreflightArtworkPaintInfo>();
  // Records in buffer order put every parent before its children, so the reverse releases
  // children first. The kinds are read afresh: nothing but whole records lies in the used bytes.
  std::vector<uint32> records;
  for (uint32 at = 4; at + header::kSize <= fUsed;) {
    uint32 kind = 0;
    std::memcpy(&kind, &fBuffer[at], sizeof kind);
    // Must round as AllocTreeRecord does, or the walk would miss the start of the next record.
    const uint32 size = RoundUp4(RecordSize(RecordKind(kind)));
    // An unknown kind or a record that runs past the used bytes ends the walk, since the next
    // start can no longer be found.
    if (size == 0 || uint64(at) + size > fUsed) break;
    records.push_back(at);
    at += size;
  }
  const auto* container = static_cast<const ZIBContainerProcs*>(
      ZIBClientGetInterface(ZIBContainerProcs::kName, ZIBContainerProcs::kVersion));
  if (!container) return;
  auto release = [&](ZIBRef ref) {
    if (ref) container->Release(ref);
  };
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    const RecordKind kind = GetKind(*it);
    if (kind == RecordKind::kGroup) {
      // PeekRef answers null for a field that was never written, and the lambda passes over it.
      // Only groups and marks own handles; context records hold plain words.
      release(PeekRef(*it, kind, group::kPath));
      release(PeekRef(*it, kind, group::kColorSpace));
    } else if (kind == RecordKind::kMark) {
      release(PeekRef(*it, kind, mark::kPath));
      release(PeekRef(*it, kind, mark::kColorPaint));
      release(PeekRef(*it, kind, mark::kAlphaPaint));
    }
  }
}

void ArtworkTree::Release() {
  if (fRefCount > 1) {
    --fRefCount;
    return;
  }
  delete this;
}

// Either succeeds completely or leaves the old buffer, capacity and records usable. A success
// moves the buffer, so positions are kept as indices and not as pointers.
bool ArtworkTree::Grow(uint64 needed) {
  // From an empty buffer, a need of 40,000 bytes steps through 16,384 and 32,768 to 65,536.
  uint64 capacity = fCapacity;
  // The first step is 16,384 bytes; each later step doubles, so a large drawing copies its
  // records a logarithmic number of times.
  while (capacity < needed) capacity += capacity < kFirstGrowth ? kFirstGrowth : capacity;
  // Refuses more than the fixed limit; the 64-bit arithmetic keeps the doubling from wrapping
  // before this test.
  if (capacity > kMaxBufferBytes) return false;
  std::unique_ptr<uint8[]> grown(new (std::nothrow) uint8[size_t(capacity)]);
  if (!grown) return false;
  if (fUsed) std::memcpy(grown.get(), fBuffer.get(), fUsed);
  std::memset(grown.get() + fUsed, 0, size_t(capacity - fUsed));
  try {
    // One bit for every four bytes of buffer, so one 32-bit word covers 128 bytes; 16,384 bytes
    // need 128 words. This is done before the new buffer is installed, so a failure here changes
    // no record.
    fStarts.resize(size_t(capacity / 128), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  fBuffer = std::move(grown);
  fCapacity = uint32(capacity);
  return true;
}

// Answers the index of the reserved bytes, or 0 when the size wraps or the buffer cannot grow. The
// constructor's first call also answers 0, but there it is the real position.
uint32 ArtworkTree::AllocTreeRecord(uint32 size) {
  const uint32 rounded = RoundUp4(size);
  if (rounded < size) return 0;
  const uint64 needed = uint64(fUsed) + rounded;
  if (needed > fCapacity && !Grow(needed)) return 0;
  const uint32 index = fUsed;
  fUsed = uint32(needed);
  // Marks where the record starts, for Holds to test. Index 132 gives word 1 (132 >> 7) and bit 1
  // (33 & 31).
  fStarts[index >> 7] |= 1u << ((index >> 2) & 31);
  return index;
}

// Copies a complete record and links it as the parent's last child, so siblings stay in the order
// they were appended. It answers 0 when nothing was added.
uint32 ArtworkTree::AppendTreeRecord(uint32 parent, uint32 size, const void* bytes) {
  if (size < header::kSize || !bytes) return 0;
  const uint32 index = AllocTreeRecord(size);
  if (index == 0) return 0;
  std::memcpy(&fBuffer[index], bytes, size);
  // The four link words are set after the copy, so whatever the caller's bytes held there is
  // overwritten.
  WriteWord(index, header::kParent, parent);
  WriteWord(index, header::kNextSibling, 0);
  WriteWord(index, header::kFirstChild, 0);
  WriteWord(index, header::kLastChild, 0);
  const RecordKind parentKind = GetKind(parent);
  // A parent that is no record, such as index 0 after a failed append, leaves the new record
  // unlinked. It still lies in the buffer, so the destructor releases its handles.
  if (parentKind == RecordKind::kNone) return index;
  // The stored last child makes appending a constant-time step, without a walk along the siblings.
  const uint32 last = GetLastChild(parent);
  if (last != 0)
    WriteWord(last, header::kNextSibling, index);
  else
    WriteWord(parent, header::kFirstChild, index);
  WriteWord(parent, header::kLastChild, index);
  return index;
}

// The gate that checked readers pass through. An index must be non-zero, a multiple of four,
// inside the used bytes and marked as a start, so one pointing into the middle of a record is
// refused. Passing kNone accepts any known kind.
bool ArtworkTree::Holds(uint32 index, RecordKind kind) const {
  if (index == 0 || (index & 3u) != 0 || uint64(index) + header::kSize > fUsed || !StartsRecord(index))
    return false;
  uint32 stored = 0;
  std::memcpy(&stored, &fBuffer[index], sizeof stored);
  const uint32 size = RecordSize(RecordKind(stored));
  if (size == 0 || uint64(index) + size > fUsed) return false;
  return kind == RecordKind::kNone || RecordKind(stored) == kind;
}

// Answers 0 both for a stored 0 and for a refused read, so a caller that must tell them apart asks
// Holds first.
uint32 ArtworkTree::ReadWord(uint32 index, RecordKind kind, uint32 offset) const {
  if (!Holds(index, kind)) return 0;
  const RecordKind actual = RecordKind(ReadWord0(index));
  // Measured against the kind actually stored, because the caller may have passed kNone.
  if (offset + 4 > RecordSize(actual)) return 0;
  uint32 v = 0;
  std::memcpy(&v, &fBuffer[index + offset], sizeof v);
  return v;
}

// Unchecked; callers first establish with Holds that the index is a record.
uint32 ArtworkTree::ReadWord0(uint32 index) const {
  uint32 v = 0;
  std::memcpy(&v, &fBuffer[index], sizeof v);
  return v;
}

// Checks only the end of the used bytes, not the end of the record, so the offset must belong to
// the record's kind.
void ArtworkTree::WriteWord(uint32 index, uint32 offset, uint32 value) {
  if (uint64(index) + offset + 4 > fUsed) return;
  std::memcpy(&fBuffer[index + offset], &value, sizeof value);
}

// Takes over the caller's reference, and releases it when it cannot be stored. A handle already in
// the field is overwritten without release, so each field is written once, straight after its
// record is appended.
void ArtworkTree::WriteRef(uint32 index, uint32 offset, ZIBRef adopted) {
  if (uint64(index) + offset + sizeof(ZIBRef) > fUsed) {
    ReleaseHandle(adopted);
    return;
  }
  // Records are aligned to four bytes only, which may be too little for a pointer, so handles are
  // copied in and out as bytes.
  std::memcpy(&fBuffer[index + offset], &adopted, sizeof adopted);
}

void ArtworkTree::WriteMatrix(uint32 index, uint32 offset, const QGMMatrix& m) {
  if (uint64(index) + offset + sizeof m > fUsed) return;
  std::memcpy(&fBuffer[index + offset], &m, sizeof m);
}

// The handle is borrowed: the tree still owns it. The exact kind is required, because kNone has
// size 0 and makes the bounds test fail.
ZIBRef ArtworkTree::PeekRef(uint32 index, RecordKind kind, uint32 offset) const {
  if (!Holds(index, kind) || offset + sizeof(ZIBRef) > RecordSize(kind)) return nullptr;
  ZIBRef ref = nullptr;
  std::memcpy(&ref, &fBuffer[index + offset], sizeof ref);
  return ref;
}

// Unchecked; each caller confirms the kind with Holds, and the offset must be a matrix field of
// that kind.
QGMMatrix ArtworkTree::ReadQGMMatrix(uint32 index, uint32 offset) const {
  QGMMatrix m;
  std::memcpy(&m, &fBuffer[index + offset], sizeof m);
  return m;
}

RecordKind ArtworkTree::GetKind(uint32 index) const {
  return Holds(index, RecordKind::kNone) ? RecordKind(ReadWord0(index)) : RecordKind::kNone;
}
uint32 ArtworkTree::GetParent(uint32 index) const {
  return ReadWord(index, RecordKind::kNone, header::kParent);
}
uint32 ArtworkTree::GetNextSibling(uint32 index) const {
  return ReadWord(index, RecordKind::kNone, header::kNextSibling);
}
uint32 ArtworkTree::GetFirstChild(uint32 index) const {
  return ReadWord(index, RecordKind::kNone, header::kFirstChild);
}
uint32 ArtworkTree::GetLastChild(uint32 index) const {
  return ReadWord(index, RecordKind::kNone, header::kLastChild);
}

// For a group this is the group's own matrix, for a mark the matrix of its path. Other indices get
// a default matrix, so a caller cannot tell them from a record that stores the same values.
QRMatrix ArtworkTree::GetMatrix(uint32 index) const {
  if (Holds(index, RecordKind::kGroup)) return ToQRMatrix(ReadQGMMatrix(index, group::kMatrix));
  if (Holds(index, RecordKind::kMark)) return ToQRMatrix(ReadQGMMatrix(index, mark::kPathMatrix));
  return QRMatrix();
}

QRMatrix ArtworkTree::GetGroupPathMatrix(uint32 index) const {
  if (!Holds(index, RecordKind::kGroup)) return QRMatrix();
  return ToQRMatrix(ReadQGMMatrix(index, group::kPathMatrix));
}

qgmclient::GraphicsRef ArtworkTree::GetGroupColorSpace(uint32 index) const {
  return qgmclient::GraphicsRef::Share(PeekRef(index, RecordKind::kGroup, group::kColorSpace));
}

// Anything but a mark reads as fully opaque.
double ArtworkTree::GetAlpha(uint32 index) const {
  if (!Holds(index, RecordKind::kMark)) return 1.0;
  float alpha = 1.0f;
  std::memcpy(&alpha, &fBuffer[index + mark::kAlpha], sizeof alpha);
  return alpha;
}

bool ArtworkTree::IsOverprint(uint32 index) const {
  return Holds(index, RecordKind::kMark) && fBuffer[index + mark::kOverprint] != 0;
}

bool ArtworkTree::GetOverprintMode(uint32 index) const {
  return Holds(index, RecordKind::kMark) && fBuffer[index + mark::kOverprintMode] != 0;
}

int32 ArtworkTree::GetBlendingMode(uint32 index) const {
  // Tested before the read because ReadWord would answer 0 for a non-mark, not the default wanted
  // here.
  if (!Holds(index, RecordKind::kMark)) return kQGMBlendLeft;
  return int32(ReadWord(index, RecordKind::kMark, mark::kBlendingMode));
}

uint32 ArtworkTree::GetRenderIntent(uint32 index) const {
  if (!Holds(index, RecordKind::kMark)) return kQGMIntentLeft;
  return ReadWord(index, RecordKind::kMark, mark::kRenderIntent);
}

qgmclient::GraphicsRef ArtworkTree::GetColorPaint(uint32 index, QRMatrix* matrix) const {
  // The matrix is written even when the index is no mark, so the caller never reads a stale value.
  // The paint is null in that case.
  if (matrix)
    *matrix =
        Holds(index, RecordKind::kMark) ? ToQRMatrix(ReadQGMMatrix(index, mark::kColorMatrix)) : QRMatrix();
  return qgmclient::GraphicsRef::Share(PeekRef(index, RecordKind::kMark, mark::kColorPaint));
}

qgmclient::GraphicsRef ArtworkTree::GetAlphaPaint(uint32 index, QRMatrix* matrix) const {
  if (matrix)
    *matrix =
        Holds(index, RecordKind::kMark) ? ToQRMatrix(ReadQGMMatrix(index, mark::kAlphaMatrix)) : QRMatrix();
  return qgmclient::GraphicsRef::Share(PeekRef(index, RecordKind::kMark, mark::kAlphaPaint));
}

qgmclient::GraphicsRef ArtworkTree::GetPath(uint32 index, QRMatrix* matrix) const {
  // Set first, so every way out leaves a defined matrix. A group's path is its clip, and it has a
  // matrix separate from the group's own.
  if (matrix) *matrix = QRMatrix();
  if (Holds(index, RecordKind::kGroup)) {
    if (matrix) *matrix = ToQRMatrix(ReadQGMMatrix(index, group::kPathMatrix));
    return qgmclient::GraphicsRef::Share(PeekRef(index, RecordKind::kGroup, group::kPath));
  }
  if (Holds(index, RecordKind::kMark)) {
    if (matrix) *matrix = ToQRMatrix(ReadQGMMatrix(index, mark::kPathMatrix));
    return qgmclient::GraphicsRef::Share(PeekRef(index, RecordKind::kMark, mark::kPath));
  }
  return {};
}

bool ArtworkTree::IsOPIContext(uint32 index) const { return Holds(index, RecordKind::kOPIContext); }

UIDRef ArtworkTree::GetShapeItem(uint32 index) const {
  const UID item(ReadWord(index, RecordKind::kShapeContext, shape::kItem));
  // Covers an index that is no shape context as well as a context whose marker carried no info;
  // both leave the item at 0.
  if (!item.IsValid()) return UIDRef(nullptr, kInvalidUID);
  return UIDRef(GetDataBase(), item);
}

ClassID ArtworkTree::GetShapeSubpart(uint32 index) const {
  return ClassID(ReadWord(index, RecordKind::kShapeContext, shape::kSubpart));
}

bool ArtworkTree::GetTextRun(uint32 index, uint32 words[textrun::kWordCount], uint32* runIndex,
                             ClassID* cls) const {
  // On failure none of the outputs is touched. On success each one may be null when the caller
  // does not need it.
  if (!Holds(index, RecordKind::kTextRunContext)) return false;
  if (words) std::memcpy(words, &fBuffer[index + textrun::kWords], textrun::kWordCount * 4);
  if (runIndex) *runIndex = ReadWord(index, RecordKind::kTextRunContext, textrun::kIndex);
  if (cls) *cls = ClassID(ReadWord(index, RecordKind::kTextRunContext, textrun::kClass));
  return true;
}

bool ArtworkTree::GetTable(uint32 index, uint32 words[table::kWordCount]) const {
  if (!Holds(index, RecordKind::kTableContext)) return false;
  if (words) std::memcpy(words, &fBuffer[index + table::kWords], table::kWordCount * 4);
  return true;
}

ArtworkTreeRef MakeArtworkTree(const UIDRef& spread) { return ArtworkTreeRef(new ArtworkTree(spread)); }

// ---- the builder ------------------------------------------------------------------------------------

namespace {

// Host markers that all open the same kind of context, so the record does not tell which of the
// four names it had.
bool IsOPIName(std::string_view name) {
  return name == kOPIMetaMarker || name == kMarkedContentMarker || name == kOPI13Marker ||
         name == kOPI20Marker;
}

// Calls procedure `proc` of a table fetched once for the walk (the binder's look-up by name costs a
// lock and a string per call; nothing is unregistered while a tree is built); raises its error.
template <class T, class... P, class... A>
void CallOn(const T& table, ZIBErr (*T::*proc)(P...), A&&... args) {
  const ZIBErr e = (table.*proc)(std::forward<A>(args)...);
  if (e != kZIBNoError) ZIBHandleErrorPublic(e, T::kName);
}

// A marker's info held while its payload is copied.
class HeldInfo {
 public:
  // Takes a reference of its own, because FindGroupInfo returns a borrowed pointer. The destructor
  // gives it back even if copying the payload raises.
  explicit HeldInfo(GraphicsRefCountedObject* info) : fInfo(info) {
    if (fInfo) GraphicsRefCountedObjectAddRef(fInfo);
  }
  HeldInfo(const HeldInfo&) = delete;
  HeldInfo& operator=(const HeldInfo&) = delete;
  ~HeldInfo() {
    if (fInfo) GraphicsRefCountedObjectRelease(&fInfo);
  }
  const GraphicsRefCountedObject* get() const { return fInfo; }

 private:
  GraphicsRefCountedObject* fInfo;
};

// One walk of a recorded group (the spread's, or a pattern's) into the tree.
class TreeBuilder {
 public:
  // Takes the caller's stack by reference and notes its size as the floor. A nested builder thus
  // appends below the group that its caller pushed, and does not pop that entry.
  TreeBuilder(ArtworkTree& tree, std::vector<uint32>& stack, int32 depth)
      : fTree(tree),
        fStack(stack),
        fBaseDepth(depth),
        fFloor(stack.size()),
        fGraphic(qgmclient::Procs<QGMGraphicProcs>()),
        fGroup(qgmclient::Procs<QGMGraphicGroupProcs>()),
        fIter(qgmclient::Procs<QGMGraphicIteratorProcs>()),
        fPaint(qgmclient::Procs<QGMPaintProcs>()),
        fContainer(qgmclient::Procs<ZIBContainerProcs>()) {}

  void Walk(ZIBRef group) {
    qgmclient::GraphicsRef iterator = qgmclient::New(&QGMNewGraphicIteratorProcs::NewIterator);
    // A borrowed handle, valid only while Walk runs and its local variable owns the iterator.
    fIterator = iterator.get();
    CallOn(fGroup, &QGMGraphicGroupProcs::IterateGraphics, group, iterator.get(), &Callback,
           static_cast<void*>(this));
    // Groups still open at the end close with the walk.
    while (!fFrames.empty()) CloseFrame();
    // Contexts opened outside any nested group and never ended are dropped here, down to the
    // entries the caller had.
    if (fStack.size() > fFloor) fStack.resize(fFloor);
  }

 private:
  // An open group: its depth in the walk, and the stack size just before the group was pushed,
  // which is what closing it restores.
  struct Frame {
    int32 depth;
    size_t stackSize;
  };

  static int32 Callback(int32 kind, ZIBRef graphic, ZIBRef, void* client) {
    return static_cast<TreeBuilder*>(client)->Handle(kind, graphic);
  }

  int32 Handle(int32 kind, ZIBRef graphic) {
    // The first call names the walked group itself.
    if (++fCalls == 1) return kQGMIterDescend;
    int32 depth = 0;
    // The iterator reports no end of a group; it is inferred from depth. With groups open at
    // depths 1 and 2, a graphic at depth 2 closes the second, and one at depth 1 closes both.
    CallOn(fIter, &QGMGraphicIteratorProcs::GetDepth, fIterator, &depth);
    while (!fFrames.empty() && fFrames.back().depth >= depth) CloseFrame();
    switch (kind) {
      case kQGMGraphicGroup:
        return OpenGroup(graphic, depth);
      case kQGMGraphicLeaf:
        AddMark(graphic);
        return kQGMIterSkip;
      case kQGMGraphicMetadata:
        AddMarker(graphic);
        return kQGMIterSkip;
      default:
        return kQGMIterSkip;
    }
  }

  // A reference of the tree's own to a borrowed handle.
  ZIBRef Retain(ZIBRef ref) const {
    if (ref) CallOn(fContainer, &ZIBContainerProcs::AddRef, ref);
    return ref;
  }

  // The top of the stack may be 0 when an append failed; what is added below it then stays
  // unlinked.
  uint32 Parent() const { return fStack.empty() ? fTree.GetRootIndex() : fStack.back(); }

  void CloseFrame() {
    // Cuts back to the size before the group, which also drops contexts opened inside it whose end
    // marker never came.
    fStack.resize(fFrames.back().stackSize);
    fFrames.pop_back();
  }

  // The stack entries an end marker may pop: the contexts opened inside the innermost open group.
  size_t PopFloor() const { return fFrames.empty() ? fFloor : fFrames.back().stackSize + 1; }

  int32 OpenGroup(ZIBRef graphic, int32 depth) {
    // Skips the whole subtree. The base depth counts the levels outside this walk, so groups
    // inside patterns share one limit with the groups around them.
    if (fBaseDepth + depth > kMaxDepth) return kQGMIterSkip;
    const uint32 index = AppendGroup(graphic, nullptr);
    // Recorded before the push, so the size excludes the group itself; PopFloor adds one to
    // protect it.
    fFrames.push_back({depth, fStack.size()});
    // Pushed even when the append failed and the index is 0, to keep stack and frames in step.
    fStack.push_back(index);
    return kQGMIterDescend;
  }

  // Appends a group record of `group`; with `mark`, its matrices are pre-concatenated with the
  // mark's paint and path matrices (a pattern's group placed where the mark paints it).
  uint32 AppendGroup(ZIBRef group, const std::pair<QGMMatrix, QGMMatrix>* mark) {
    RecordBytes r(RecordKind::kGroup);
    ZIBRef clip = nullptr;
    CallOn(fGroup, &QGMGraphicGroupProcs::GetGroupGraphic, group, &clip);
    QGMMatrix pathMatrix;
    ZIBRef path = nullptr;
    // A group without a clip keeps a null path and the default path matrix.
    if (clip) CallOn(fGraphic, &QGMGraphicProcs::GetPath, clip, &path, &pathMatrix);
    QGMMatrix matrix;
    CallOn(fGroup, &QGMGraphicGroupProcs::GetGroupMatrix, group, &matrix);
    ZIBRef space = nullptr;
    CallOn(fGroup, &QGMGraphicGroupProcs::GetGroupColorSpace, group, &space);
    if (mark) {
      matrix = Concat(matrix, mark->first);
      pathMatrix = Concat(pathMatrix, mark->second);
    }
    r.PutMatrix(group::kPathMatrix, pathMatrix);
    r.PutMatrix(group::kMatrix, matrix);
    const uint32 index = fTree.AppendTreeRecord(Parent(), r.size(), r.data());
    if (index == 0) return 0;
    // References are taken only once the record exists, so a failed append leaks none. Both fields
    // are still zero until written, so an error raised in between leaves nulls for the destructor
    // to pass over.
    fTree.WriteRef(index, group::kPath, Retain(path));
    fTree.WriteRef(index, group::kColorSpace, Retain(space));
    return index;
  }

  // `inner` applied first, then `outer`: the pattern's own placement, then where the mark paints it.
  static QGMMatrix Concat(const QGMMatrix& inner, const QGMMatrix& outer) {
    const QRMatrix m = ToQRMatrix(inner).Then(ToQRMatrix(outer));
    // The product is computed in QRMatrix's type and narrowed back to float, the form that records
    // store.
    return QGMMatrix{float(m.A()), float(m.B()), float(m.C()), float(m.D()), float(m.Tx()), float(m.Ty())};
  }

  // Reads every property of the leaf before anything is appended, so an error raised by one of
  // these calls leaves no partly filled mark in the tree.
  void AddMark(ZIBRef leaf) {
    RecordBytes r(RecordKind::kMark);
    ZIBRef path = nullptr, color = nullptr, alphaPaint = nullptr;
    QGMMatrix pathMatrix, colorMatrix, alphaMatrix;
    CallOn(fGraphic, &QGMGraphicProcs::GetPath, leaf, &path, &pathMatrix);
    CallOn(fGraphic, &QGMGraphicProcs::GetColorServer, leaf, &color, &colorMatrix);
    CallOn(fGraphic, &QGMGraphicProcs::GetAlphaServer, leaf, &alphaPaint, &alphaMatrix);
    float alpha = 1.0f;
    int32 overprint = 0, overprintMode = 0, blend = kQGMBlendLeft;
    uint32 intent = kQGMIntentLeft;
    CallOn(fGraphic, &QGMGraphicProcs::GetAlpha, leaf, &alpha);
    CallOn(fGraphic, &QGMGraphicProcs::GetOverPrint, leaf, &overprint);
    CallOn(fGraphic, &QGMGraphicProcs::GetOverPrintMode, leaf, &overprintMode);
    CallOn(fGraphic, &QGMGraphicProcs::GetBlendingMode, leaf, &blend);
    CallOn(fGraphic, &QGMGraphicProcs::GetRenderIntent, leaf, &intent);
    r.PutMatrix(mark::kPathMatrix, pathMatrix);
    r.PutMatrix(mark::kColorMatrix, colorMatrix);
    r.PutMatrix(mark::kAlphaMatrix, alphaMatrix);
    r.PutFloat(mark::kAlpha, alpha);
    // Any non-zero answer is stored as 1, since the field is a single byte and a plain cast could
    // cut a larger value down to 0.
    r.Put8(mark::kOverprint, overprint != 0 ? 1 : 0);
    r.Put8(mark::kOverprintMode, overprintMode != 0 ? 1 : 0);
    r.Put32(mark::kBlendingMode, uint32(blend));
    r.Put32(mark::kRenderIntent, intent);
    const uint32 index = fTree.AppendTreeRecord(Parent(), r.size(), r.data());
    if (index == 0) return;
    fTree.WriteRef(index, mark::kPath, Retain(path));
    fTree.WriteRef(index, mark::kColorPaint, Retain(color));
    fTree.WriteRef(index, mark::kAlphaPaint, Retain(alphaPaint));
    // A mark without a colour paint is complete as it stands, and the paint type must not be asked
    // of a null handle.
    if (!color) return;
    int32 type = -1;
    CallOn(fPaint, &QGMPaintProcs::GetType, color, &type);
    // Done after the mark is appended, so the pattern's group becomes its next sibling and not its
    // child.
    if (type == kQGMPaintPattern) ExpandPattern(color, colorMatrix, pathMatrix);
  }

  // The pattern's artwork as a group after the mark, under the same parent.
  void ExpandPattern(ZIBRef paint, const QGMMatrix& colorMatrix, const QGMMatrix& pathMatrix) {
    // Also bounds the recursion: a pattern whose artwork is painted with another pattern goes one
    // level deeper each time.
    if (fBaseDepth + CurrentDepth() + 1 > kMaxDepth) return;
    int32 hasGraphics = 0;
    CallOn(fPaint, &QGMPaintProcs::PatternHasGraphics, paint, &hasGraphics);
    qgmclient::GraphicsRef group;
    QGMMatrix patternMatrix;
    // A pattern holds either a group, used directly, or a display list, which is first played into
    // a new group so that the same walk serves both.
    if (hasGraphics) {
      ZIBRef g = nullptr;
      CallOn(fPaint, &QGMPaintProcs::GetPatternParameters, paint, &g, &patternMatrix);
      // The handle obtained is borrowed, so a reference is taken to keep the group alive through
      // the nested walk.
      group = qgmclient::GraphicsRef::Share(g);
    } else {
      ZIBRef list = nullptr;
      CallOn(fPaint, &QGMPaintProcs::GetPatternParameters2, paint, &list, &patternMatrix);
      if (list) group = PlayPatternIntoGroup(list);
    }
    if (!group) return;
    // The first matrix is applied to the group's own matrix, the second to that of its clip path.
    const std::pair<QGMMatrix, QGMMatrix> mark{colorMatrix, pathMatrix};
    // Appended here because the nested walk's first callback, which names this group, adds no
    // record.
    const uint32 index = AppendGroup(group.get(), &mark);
    const size_t before = fStack.size();
    fStack.push_back(index);
    // Created after the push, so its floor lies above the pattern's group. A surplus end marker in
    // the pattern can close neither that group nor a context outside it.
    TreeBuilder inner(fTree, fStack, fBaseDepth + CurrentDepth() + 1);
    inner.Walk(group.get());
    fStack.resize(before);
  }

  int32 CurrentDepth() const { return fFrames.empty() ? 0 : fFrames.back().depth; }

  // Playback is captured through a chain: the display list draws into the graphics-state port,
  // which feeds the capture port, which adds the graphics to the group. The group is the only one
  // of these objects that outlives the call.
  static qgmclient::GraphicsRef PlayPatternIntoGroup(ZIBRef list) {
    qgmclient::GraphicsRef group = qgmclient::New(&QGMNewGraphicGroupProcs::NewGroup);
    qgmclient::GraphicsRef capture =
        qgmclient::New(&QGMNewGraphixCapturePortProcs::NewCapturePort, group.get());
    qgmclient::GraphicsRef port =
        qgmclient::New(&QGMNewGStateToGraphixPortProcs::NewGStatePort, capture.get());
    qgmclient::GraphicsRef progress = qgmclient::New(&ZIBProgressProcs::NewNullProgress);
    qgmclient::Call(&QGMDisplayListProcs::PlayDisplayList, list, port.get(), progress.get());
    return group;
  }

  void AddMarker(ZIBRef graphic) {
    int32 type = 0;
    CallOn(fGraphic, &QGMGraphicProcs::GetMetadataType, graphic, &type);
    if (type != kQGMMetadataMarker) return;
    const char* rawName = nullptr;
    ZIBRef dict = nullptr;
    CallOn(fGraphic, &QGMGraphicProcs::GetMetadataDict, graphic, &rawName, &dict);
    // A null name becomes an empty one, which matches no marker and is ignored.
    const std::string_view name = rawName ? rawName : "";
    const bool known =
        name == kShapeMarker || name == kTextRunMarker || name == kTableMarker || IsOPIName(name);
    if (!known) return;
    // A marker with a dictionary begins a context and one without ends it. The end marker's name
    // is not compared with that of the context it closes.
    if (!dict) {
      // An end marker closes the innermost open context, never the root or a group: a surplus one
      // (placed content can carry one) is ignored.
      if (fStack.size() > PopFloor()) fStack.pop_back();
      return;
    }
    RecordBytes* bytes = nullptr;
    RecordBytes shapeBytes(RecordKind::kShapeContext), runBytes(RecordKind::kTextRunContext),
        tableBytes(RecordKind::kTableContext), opiBytes(RecordKind::kOPIContext);
    // A begin marker without its info opens a context of unknown data, so that its end marker still
    // closes the right one.
    if (name == kShapeMarker) {
      bytes = &shapeBytes;
      const HeldInfo held(FindGroupInfo(dict, kShapeInfoKey));
      // The cast gives null for missing info and for info of another class, so the payload is
      // copied only from the expected type and otherwise stays zero.
      if (auto* info = dynamic_cast<const PreflightShapeGroupInfo*>(held.get())) {
        shapeBytes.Put32(shape::kItem, info->item.Get());
        shapeBytes.Put32(shape::kSubpart, info->subpart);
      }
    } else if (name == kTextRunMarker) {
      bytes = &runBytes;
      const HeldInfo held(FindGroupInfo(dict, kTextRunInfoKey));
      // Eleven words go in one run: the nine of the wax-run block, then the run index and the
      // class, which GetTextRun reads back separately.
      if (auto* info = dynamic_cast<const PreflightTextRunGroupInfo*>(held.get()))
        for (uint32 w = 0; w < 11; ++w) runBytes.Put32(textrun::kWords + 4 * w, info->payload[w]);
    } else if (name == kTableMarker) {
      bytes = &tableBytes;
      const HeldInfo held(FindGroupInfo(dict, kTableInfoKey));
      if (auto* info = dynamic_cast<const PreflightTableGroupInfo*>(held.get()))
        for (uint32 w = 0; w < table::kWordCount; ++w)
          tableBytes.Put32(table::kWords + 4 * w, info->payload[w]);
    } else {
      // The record has no payload; its kind alone says that what lies below is OPI or marked
      // content.
      bytes = &opiBytes;
    }
    const uint32 index = fTree.AppendTreeRecord(Parent(), bytes->size(), bytes->data());
    // An unreserved context still takes its place on the stack, so that its end marker pops it and
    // not an enclosing one; its children then go unlinked.
    fStack.push_back(index);
  }

  ArtworkTree& fTree;
  // Shared with the enclosing builder when a pattern is expanded. It holds the indices of open
  // groups and contexts, innermost last.
  std::vector<uint32>& fStack;
  const int32 fBaseDepth;
  // The stack size on entry. Neither an end marker nor the close of the walk goes below it.
  const size_t fFloor;
  const QGMGraphicProcs& fGraphic;
  const QGMGraphicGroupProcs& fGroup;
  const QGMGraphicIteratorProcs& fIter;
  const QGMPaintProcs& fPaint;
  const ZIBContainerProcs& fContainer;
  ZIBRef fIterator = nullptr;
  uint32 fCalls = 0;
  // Groups only. Contexts have no frame, because markers end them and not a change of depth.
  std::vector<Frame> fFrames;
};

}  // namespace

void BuildArtworkTree(ArtworkTree& tree, ZIBRef group) {
  // Starting with the root on the stack puts the builder's floor at 1, so no marker can pop the
  // root, and top-level graphics become its children.
  std::vector<uint32> stack{tree.GetRootIndex()};
  TreeBuilder builder(tree, stack, 0);
  // An error from the graphics library leaves through here. Records appended up to then stay in
  // the tree, which releases their handles when it goes.
  builder.Walk(group);
}

}  // namespace artwork
