// The graphics of a recording: leaves (one mark: a path painted with a colour paint, an alpha paint
// and their settings), groups (ordered graphics under a matrix, a clip, a blending space and the
// transparency of the group) and metadata markers (a name and an optional dictionary). Also the
// walk over a group, display lists and the null progress. Host-internal.
#pragma once

#include <string>
#include <vector>

#include "graphics/ColorSpace.h"
#include "graphics/Dictionary.h"
#include "graphics/Object.h"
#include "graphics/Paint.h"
#include "graphics/Path.h"
#include "host/QGMProcs.h"

namespace qgm {

class Graphic final : public Object {
 public:
  static constexpr Kind kKind = Kind::kGraphic;

  struct LeafParts {
    Ref<Path> path;
    QGMMatrix pathMatrix;
    Ref<Paint> colorPaint;
    QGMMatrix colorMatrix;
    Ref<Paint> alphaPaint;
    QGMMatrix alphaMatrix;
    // Left unset, a query answers the caller's default.
    bool hasAlpha = false;
    float alpha = 1;
    bool overprint = false;
    bool hasOverprintMode = false;
    int32 overprintMode = 0;
    bool hasBlendMode = false;
    int32 blendMode = kQGMBlendNormal;
    bool hasIntent = false;
    uint32 intent = 0;
  };
  struct GroupParts {
    // A leaf whose path clips the group; nil clips nothing.
    Ref<Graphic> clip;
    QGMMatrix matrix;
    Ref<ColorSpace> blendSpace;
    float alpha = 1;
    int32 blendMode = kQGMBlendNormal;
    bool knockout = false;
    bool isolated = false;
  };

  static Ref<Graphic> MakeLeaf(LeafParts parts);
  static Ref<Graphic> MakeGroup();
  static Ref<Graphic> MakeGroup(GroupParts parts);
  // Nil for an empty name.
  static Ref<Graphic> MakeMetadata(int32 type, std::string name, Ref<Dictionary> dict);

  int32 Type() const { return fType; }
  const LeafParts& Leaf() const { return fLeaf; }
  LeafParts& EditLeaf() { return fLeaf; }
  const GroupParts& Group() const { return fGroup; }
  GroupParts& EditGroup() { return fGroup; }
  const std::vector<Ref<Graphic>>& Children() const { return fChildren; }
  void Append(Ref<Graphic> child) { fChildren.push_back(std::move(child)); }
  int32 MetadataType() const { return fMetadataType; }
  const std::string& MetadataName() const { return fName; }
  Dictionary* MetadataDict() const { return fDict.get(); }

 private:
  explicit Graphic(int32 type) : Object(kKind), fType(type) {}
  void GiveUpOwned(std::vector<const Object*>& out) override;

  int32 fType;
  LeafParts fLeaf;
  GroupParts fGroup;
  std::vector<Ref<Graphic>> fChildren;
  int32 fMetadataType = 0;
  std::string fName;
  Ref<Dictionary> fDict;
};

class Iterator final : public Object {
 public:
  static constexpr Kind kKind = Kind::kIterator;
  Iterator() : Object(kKind) {}
  int32 Depth() const { return fDepth; }
  void SetDepth(int32 d) { fDepth = d; }

 private:
  int32 fDepth = 0;
};

// See QGMGraphicGroupProcs::IterateGraphics. `group` must be a group graphic.
ZIBErr IterateGraphics(Graphic* group, Iterator* iterator, QGMIterateProc callback, void* client);

// A display list: graphics played into a port in order.
class DisplayList final : public Object {
 public:
  static constexpr Kind kKind = Kind::kDisplayList;
  static Ref<DisplayList> Make(Ref<Graphic> group);
  Graphic* Group() const { return fGroup.get(); }

 private:
  DisplayList() : Object(kKind) {}
  void GiveUpOwned(std::vector<const Object*>& out) override { fGroup.GiveTo(out); }
  Ref<Graphic> fGroup;
};

class Progress final : public Object {
 public:
  static constexpr Kind kKind = Kind::kProgress;
  Progress() : Object(kKind) {}
};

}  // namespace qgm
