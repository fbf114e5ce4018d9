// Graphics and the walk over a group: an explicit stack, so nesting depth costs heap, not stack.
#include "graphics/Graphic.h"

namespace qgm {

void Graphic::GiveUpOwned(std::vector<const Object*>& out) {
  fLeaf.path.GiveTo(out);
  fLeaf.colorPaint.GiveTo(out);
  fLeaf.alphaPaint.GiveTo(out);
  fGroup.clip.GiveTo(out);
  fGroup.blendSpace.GiveTo(out);
  for (auto& c : fChildren) c.GiveTo(out);
  fDict.GiveTo(out);
}

Ref<Graphic> Graphic::MakeLeaf(LeafParts parts) {
  Ref<Graphic> g(new Graphic(kQGMGraphicLeaf));
  g->fLeaf = std::move(parts);
  return g;
}

Ref<Graphic> Graphic::MakeGroup() { return MakeGroup(GroupParts{}); }

Ref<Graphic> Graphic::MakeGroup(GroupParts parts) {
  Ref<Graphic> g(new Graphic(kQGMGraphicGroup));
  g->fGroup = std::move(parts);
  return g;
}

Ref<Graphic> Graphic::MakeMetadata(int32 type, std::string name, Ref<Dictionary> dict) {
  if (name.empty()) return nullptr;
  Ref<Graphic> g(new Graphic(kQGMGraphicMetadata));
  g->fMetadataType = type;
  g->fName = std::move(name);
  g->fDict = std::move(dict);
  return g;
}

ZIBErr IterateGraphics(Graphic* group, Iterator* iterator, QGMIterateProc callback, void* client) {
  if (!group || !callback) return kZIBErrNilArgument;
  if (group->Type() != kQGMGraphicGroup) return kZIBErrWrongType;
  Ref<Iterator> own;
  if (!iterator) {
    own = Make<Iterator>();
    iterator = own.get();
  }
  iterator->SetDepth(0);
  Ref<Graphic> root = Ref<Graphic>::Share(group);
  if (callback(kQGMGraphicGroup, ToHandle(group), ToHandle(iterator), client) != kQGMIterDescend)
    return kZIBNoError;
  // Each open group with the index of its next graphic; the groups are held so that a callback that
  // drops the recording cannot pull them away mid-walk.
  struct Open {
    Ref<Graphic> group;
    size_t next;
  };
  std::vector<Open> stack;
  stack.push_back({root, 0});
  while (!stack.empty()) {
    Open& top = stack.back();
    if (top.next >= top.group->Children().size()) {
      stack.pop_back();
      continue;
    }
    Ref<Graphic> g = top.group->Children()[top.next++];
    iterator->SetDepth(int32(stack.size()));
    const int32 answer = callback(g->Type(), ToHandle(g.get()), ToHandle(iterator), client);
    if (answer == kQGMIterStop) break;
    if (answer == kQGMIterDescend && g->Type() == kQGMGraphicGroup) stack.push_back({std::move(g), 0});
  }
  return kZIBNoError;
}

Ref<DisplayList> DisplayList::Make(Ref<Graphic> group) {
  if (!group || group->Type() != kQGMGraphicGroup) return nullptr;
  Ref<DisplayList> d(new DisplayList);
  d->fGroup = std::move(group);
  return d;
}

}  // namespace qgm
