// The context interfaces of artwork objects: the enclosing contexts of any node, and the shape,
// text-run, table and OPI contexts a context node is. Each answers from the node's record and its
// ancestors; the enclosing contexts keep their last shape count.
#include "host/IParcelList.h"
#include "host/InterfacePtr.h"
#include "host/ParcelKey.h"
#include "objectmodel/artwork/ArtworkContextWalk.h"
#include "objectmodel/artwork/ArtworkFactories.h"
#include "objectmodel/artwork/IPreflightArtworkContext.h"
#include "objectmodel/artwork/IPreflightArtworkOPIContext.h"
#include "objectmodel/artwork/IPreflightArtworkShapeContext.h"
#include "objectmodel/artwork/IPreflightArtworkTableContext.h"
#include "objectmodel/artwork/IPreflightArtworkTextContext.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

using artwork::ArtworkTree;
using artwork::ArtworkTreeNode;
using artwork::NodeMatch;
using artwork::RecordKind;

// The kind is captured by value, so the match stays valid after this function has returned.
NodeMatch KindMatch(RecordKind kind) {
  return [kind](const ArtworkTree& t, uint32 i) { return artwork::IsKind(t, i, kind); };
}

NodeMatch ShapeMatch(ClassID subpart) {
  return [subpart](const ArtworkTree& t, uint32 i) {
    // The kind is tested first, so the subpart is read from shape records only. kInvalidClass as
    // the wanted subpart accepts every shape context.
    return artwork::IsKind(t, i, RecordKind::kShapeContext) &&
           (subpart == kInvalidClass || t.GetShapeSubpart(i) == subpart);
  };
}

// The interface `I` of the context object made for node `index`, with a reference; nil for 0.
template <class I>
I* QueryContextObject(const ArtworkTreeNode& from, uint32 index) {
  if (index == 0) return nullptr;
  // The pointer releases the new object's first reference on return; the one added by
  // QueryInterface keeps the object alive and belongs to the caller. An object without the
  // interface gives nil.
  InterfacePtr<IPreflightObject> object(artwork::CreateArtworkObject({from.tree, index}));
  if (!object) return nullptr;
  return static_cast<I*>(object->QueryInterface(I::kDefaultIID));
}

// Answers about the ancestors of a node. Each count or query picks a match for the kind of
// context, finds its node again through NodeOf and walks up from the parent, and a query then
// makes an object for the node it found. Apart from the kept shape count nothing is stored, so the
// calls need no order.
class PreflightArtworkContext : public CQRUnknown<IPreflightArtworkContext> {
 public:
  using CQRUnknown::CQRUnknown;

  uint32 CountContexts(bool stopAtFirst) const override { return Count(artwork::IsAnyContext, stopAtFirst); }
  uint32 CountShapeContexts(const ClassID& subpart, bool stopAtFirst) const override {
    // Each colour rule visiting a mark asks the same count (its proxy shapes) of one object in turn;
    // the node's tree never changes, so the last answer holds for the same node and question.
    const ArtworkTreeNode node = artwork::NodeOf(this);
    // A node without a tree is answered before the kept count is looked at, so the nil tree of a
    // fresh ShapeCount can never pass as a hit.
    if (!node.tree) return 0;
    ShapeCount& last = fLastShapeCount;
    // All four parts of the question must agree. A count that stopped at the first match is at
    // most 1 and would be wrong for a caller who wants the full number.
    if (last.tree == node.tree.get() && last.index == node.index && last.subpart == subpart &&
        last.stopAtFirst == stopAtFirst)
      return last.count;
    const uint32 count =
        artwork::CountMatches(*node.tree, node.tree->GetParent(node.index), ShapeMatch(subpart), stopAtFirst);
    // The key and the count are replaced together, and the reference to the tree right after them;
    // the raw pointer in the key may be compared only while that reference is held.
    last = {node.tree.get(), node.index, subpart, stopAtFirst, count};
    fLastShapeTree = node.tree;
    return count;
  }
  uint32 CountTextRunContexts(bool stopAtFirst) const override {
    return Count(KindMatch(RecordKind::kTextRunContext), stopAtFirst);
  }
  uint32 CountTableContexts(bool stopAtFirst) const override {
    return Count(KindMatch(RecordKind::kTableContext), stopAtFirst);
  }
  uint32 CountOPIContexts(bool stopAtFirst) const override {
    return Count(KindMatch(RecordKind::kOPIContext), stopAtFirst);
  }
  // n counts from 0, beginning with the first match met on the way up; too large an n finds no
  // node and gives nil.
  IPreflightArtworkContext* QueryNthContext(uint32 n) const override {
    return Query<IPreflightArtworkContext>(artwork::IsAnyContext, n);
  }
  IPreflightArtworkShapeContext* QueryNthShapeContextOfSubpart(const ClassID& subpart,
                                                               uint32 n) const override {
    return Query<IPreflightArtworkShapeContext>(ShapeMatch(subpart), n);
  }
  IPreflightArtworkShapeContext* QueryNthShapeContext(uint32 n) const override {
    return Query<IPreflightArtworkShapeContext>(ShapeMatch(kInvalidClass), n);
  }
  IPreflightArtworkTextContext* QueryNthTextRunContext(uint32 n) const override {
    return Query<IPreflightArtworkTextContext>(KindMatch(RecordKind::kTextRunContext), n);
  }
  IPreflightArtworkTableContext* QueryNthTableContext(uint32 n) const override {
    return Query<IPreflightArtworkTableContext>(KindMatch(RecordKind::kTableContext), n);
  }
  IPreflightArtworkOPIContext* QueryNthOPIContext(uint32 n) const override {
    return Query<IPreflightArtworkOPIContext>(KindMatch(RecordKind::kOPIContext), n);
  }

 private:
  // Every walk starts at the node's parent: the node itself never counts.
  uint32 Count(const NodeMatch& match, bool stopAtFirst) const {
    const ArtworkTreeNode node = artwork::NodeOf(this);
    if (!node.tree) return 0;
    return artwork::CountMatches(*node.tree, node.tree->GetParent(node.index), match, stopAtFirst);
  }
  template <class I>
  I* Query(const NodeMatch& match, uint32 n) const {
    const ArtworkTreeNode node = artwork::NodeOf(this);
    if (!node.tree) return nullptr;
    return QueryContextObject<I>(
        node, artwork::FindNthMatch(*node.tree, node.tree->GetParent(node.index), match, n));
  }

  // One question with its answer; the tree is held here by address only, for a cheap comparison.
  struct ShapeCount {
    const ArtworkTree* tree = nullptr;
    uint32 index = 0;
    ClassID subpart;
    bool stopAtFirst = false;
    uint32 count = 0;
  };
  // Written from a const method without a lock, so calls on one object must come one after
  // another.
  mutable ShapeCount fLastShapeCount;
  // Holds the tree of the kept answer, so that its address cannot name another tree meanwhile.
  mutable artwork::ArtworkTreeRef fLastShapeTree;
};

class PreflightArtworkShapeContext : public CQRUnknown<IPreflightArtworkShapeContext> {
 public:
  using CQRUnknown::CQRUnknown;
  // The test is a valid page item, not the record kind that ShapeMatch looks at. A caller that got
  // this object from a shape query should still ask here before using the item.
  bool IsShapeContext() const override {
    const ArtworkTreeNode node = artwork::NodeOf(this);
    return node.tree && node.tree->GetShapeItem(node.index).GetUID().IsValid();
  }
  void GetPageItemRef(UIDRef* out) const override {
    if (!out) return;
    const ArtworkTreeNode node = artwork::NodeOf(this);
    *out = node.tree ? node.tree->GetShapeItem(node.index) : UIDRef(nullptr, kInvalidUID);
  }
  void GetSubpart(ClassID* out) const override {
    if (!out) return;
    const ArtworkTreeNode node = artwork::NodeOf(this);
    *out = node.tree ? node.tree->GetShapeSubpart(node.index) : kInvalidClass;
  }
  // The spread belongs to the whole tree, so this answers for any node that has a tree, also when
  // IsShapeContext is false.
  void GetSpreadRef(UIDRef* out) const override {
    if (!out) return;
    const ArtworkTreeNode node = artwork::NodeOf(this);
    *out = node.tree ? node.tree->GetSpreadRef() : UIDRef(nullptr, kInvalidUID);
  }
};

// Words of the wax-run block in a text-run record.
enum RunWord : uint32 {
  // These values index the words that GetTextRun fills, so their order must follow the record's
  // layout, and the last must stay below textrun::kWordCount.
  kStory = 0,
  kThreadOwner,
  kThreadKey,
  kParcelListHolder,
  kParcelKey,
  kOffset,
  kLength
};

// Every getter reads the run record afresh through Read and picks its part from the copy. Read
// fails for a node that is no text run, and each getter then gives its neutral value.
class PreflightArtworkTextContext : public CQRUnknown<IPreflightArtworkTextContext> {
 public:
  using CQRUnknown::CQRUnknown;
  bool IsTextRunContext() const override { return Read(nullptr); }
  void GetStoryRef(UIDRef* out) const override {
    if (!out) return;
    // The record holds bare UID numbers; the database that makes them a reference comes from the
    // tree, which Words keeps alive until the reference is built.
    Words w;
    *out = Read(&w) ? UIDRef(w.tree->GetDataBase(), UID(w.words[kStory])) : UIDRef(nullptr, kInvalidUID);
  }
  void GetThreadOwnerUID(UID* out) const override {
    if (!out) return;
    Words w;
    *out = Read(&w) ? UID(w.words[kThreadOwner]) : kInvalidUID;
  }
  uint32 GetThreadKey() const override { return Word(kThreadKey); }
  void GetParcelKey(uint32* out) const override {
    if (out) *out = Word(kParcelKey);
  }
  uint32 GetParcelOffset() const override { return Word(kOffset); }
  uint32 GetTextIndex() const override {
    Words w;
    if (!Read(&w)) return 0;
    // The record does not hold the absolute index. The parcel list is found again from the story,
    // the thread and the holder, and the start of the run's parcel is added to the offset: a
    // parcel that starts at 1200 and an offset of 35 give 1235.
    InterfacePtr<IParcelList> list = nativeobjectmodel::QueryParcelListOfBlock(
        UID(w.words[kStory]), UID(w.words[kThreadOwner]), w.words[kThreadKey],
        UID(w.words[kParcelListHolder]), w.tree->GetDataBase());
    if (!list) return 0;
    const std::optional<int32> base =
        nativeobjectmodel::ParcelBaseIndex(list.get(), ParcelKey(w.words[kParcelKey]));
    // The optional keeps a parcel that starts at 0, which is valid, apart from a parcel that was
    // not found. The caller sees 0 for a failure and also for a run at the very start of its
    // story.
    if (!base) return 0;
    return uint32(*base) + w.words[kOffset];
  }
  uint32 GetRunLength() const override { return Word(kLength); }
  uint32 GetRunIndex() const override {
    Words w;
    // The run index and the adornment class are returned beside the words and so have no RunWord.
    return Read(&w) ? w.runIndex : 0;
  }
  void GetAdornmentClass(ClassID* out) const override {
    if (!out) return;
    Words w;
    *out = Read(&w) ? w.cls : kInvalidClass;
  }

 private:
  // A copy of one run record, to be used only after Read has returned true.
  struct Words {
    artwork::ArtworkTreeRef tree;
    uint32 words[artwork::textrun::kWordCount] = {};
    uint32 runIndex = 0;
    ClassID cls;
  };
  bool Read(Words* w) const {
    const ArtworkTreeNode node = artwork::NodeOf(this);
    if (!node.tree) return false;
    Words local;
    // With a nil argument the record is read into a local copy and dropped, which is how
    // IsTextRunContext gets its yes or no.
    Words& into = w ? *w : local;
    into.tree = node.tree;
    return node.tree->GetTextRun(node.index, into.words, &into.runIndex, &into.cls);
  }
  uint32 Word(RunWord which) const {
    Words w;
    return Read(&w) ? w.words[which] : 0;
  }
};

class PreflightArtworkTableContext : public CQRUnknown<IPreflightArtworkTableContext> {
 public:
  using CQRUnknown::CQRUnknown;
  bool IsTableContext() const override {
    const ArtworkTreeNode node = artwork::NodeOf(this);
    return node.tree && node.tree->GetKind(node.index) == RecordKind::kTableContext;
  }
  // From the node itself up.
  uint32 CountTableContexts(bool stopAtFirst) const override {
    const ArtworkTreeNode node = artwork::NodeOf(this);
    if (!node.tree) return 0;
    // The walk begins at the node itself, unlike the count of the same name in
    // PreflightArtworkContext. For a table context nested in one other, this gives 2 and that one
    // gives 1; with stopAtFirst both give 1.
    return artwork::CountMatches(*node.tree, node.index, KindMatch(RecordKind::kTableContext), stopAtFirst);
  }
  IPreflightArtworkTableContext* QueryEnclosingTableContext() const override {
    const ArtworkTreeNode node = artwork::NodeOf(this);
    if (!node.tree) return nullptr;
    // Starting at the parent keeps a table context from finding itself, so repeated calls climb
    // one table at a time until nil.
    const uint32 above = artwork::FindNthMatch(*node.tree, node.tree->GetParent(node.index),
                                               KindMatch(RecordKind::kTableContext), 0);
    return QueryContextObject<IPreflightArtworkTableContext>(node, above);
  }
  // The table record begins with the frame at word 0 and the model at word 1; words 2 to 5 are the
  // cell area in the order of GridArea's fields.
  void GetTableModelRef(UIDRef* out) const override { RefOfWord(out, 1); }
  void GetTableFrameRef(UIDRef* out) const override { RefOfWord(out, 0); }
  void GetCellArea(GridArea* out) const override {
    if (!out) return;
    *out = GridArea();
    const ArtworkTreeNode node = artwork::NodeOf(this);
    uint32 w[artwork::table::kWordCount];
    // The words are not initialised, so they may be read only after GetTable has succeeded; until
    // then the caller keeps the default area set above.
    if (!node.tree || !node.tree->GetTable(node.index, w)) return;
    *out = GridArea{int32(w[2]), int32(w[3]), int32(w[4]), int32(w[5])};
  }

 private:
  // The word must be below table::kWordCount and must hold a UID; the area words would give a
  // meaningless reference.
  void RefOfWord(UIDRef* out, int word) const {
    if (!out) return;
    *out = UIDRef(nullptr, kInvalidUID);
    const ArtworkTreeNode node = artwork::NodeOf(this);
    uint32 w[artwork::table::kWordCount];
    if (!node.tree || !node.tree->GetTable(node.index, w)) return;
    *out = UIDRef(node.tree->GetDataBase(), UID(w[word]));
  }
};

class PreflightArtworkOPIContext : public CQRUnknown<IPreflightArtworkOPIContext> {
 public:
  using CQRUnknown::CQRUnknown;
  uint32 CountOPIContexts() const override {
    const ArtworkTreeNode node = artwork::NodeOf(this);
    if (!node.tree) return 0;
    // Counts the node itself and goes on to the root, whereas CountOPIContexts of
    // PreflightArtworkContext starts at the parent and can stop at the first.
    return artwork::CountMatches(*node.tree, node.index, KindMatch(RecordKind::kOPIContext), false);
  }
  bool IsOPIContext() const override {
    const ArtworkTreeNode node = artwork::NodeOf(this);
    return node.tree && node.tree->IsOPIContext(node.index);
  }
};

// The classes are visible only inside this anonymous namespace, so the outside reaches each one
// through the record that pairs it with its implementation ID.
const preflight::FactoryRecord<PreflightArtworkContext> gContextRecord{kPreflightArtworkContextImpl};
const preflight::FactoryRecord<PreflightArtworkShapeContext> gShapeRecord{kPreflightArtworkShapeContextImpl};
const preflight::FactoryRecord<PreflightArtworkTextContext> gTextRecord{kPreflightArtworkTextContextImpl};
const preflight::FactoryRecord<PreflightArtworkTableContext> gTableRecord{kPreflightArtworkTableContextImpl};
const preflight::FactoryRecord<PreflightArtworkOPIContext> gOPIRecord{kPreflightArtworkOPIContextImpl};

}  // namespace
