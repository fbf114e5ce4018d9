// Styles and style groups (51723, 536), the style hierarchies of a document's workspace (51724,
// 51725, 112932, 46696, 46697), the resolver of styles on the document (582), and the conditions and
// their preferences (132870).
#include <functional>

#include "host/AttributeBossList.h"
#include "host/ICondition.h"
#include "host/IConditionPrefs.h"
#include "host/IStyleGroupHierarchy.h"
#include "host/IStyleGroupManager.h"
#include "host/IStyleInfo.h"
#include "host/IStyleResolver.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"
#include "text/StyleData.h"
#include "text/TextAttributeBosses.h"
#include "text/TextImplIDs.h"

namespace hosttext {
namespace {

using hostdoc::PeekData;

// Answers questions about styles, style groups and conditions from the data records stored with
// them. The classes hold no copies: each call looks its record up again and gives a neutral
// answer, such as an empty name or kInvalidUID, when there is none. Descend walks the group tree
// for both listing descendants and finding a style by name, and the resolver turns a style into a
// full attribute list. AddStyleDefinitions registers the classes under their implementation IDs.
// Stored names go out marked as not translatable, so they appear as they were saved.
QRString Name(const std::string& s) {
  QRString q{std::string_view(s)};
  q.SetTranslatable(false);
  return q;
}

// Lists depth first, each child before its own descendants, and leaves out the starting node. A
// child without the interface is not listed but is still entered, so styles beneath a group are
// found even when the group does not match. A node without group data ends its branch.
void Descend(IDataBase* db, UID node, IID iid, UIDList* out, int depth) {
  // Bounds the recursion should groups ever form a loop; anything below that depth is silently
  // left out.
  if (depth > 64) return;
  auto* g = PeekData<StyleGroupData>(db, node, kStyleGroupDataIID);
  if (!g) return;
  for (UID c : g->Read().children) {
    InterfacePtr<IQRUnknown> has(db->Instantiate(c, iid));
    if (has) out->Append(c);
    Descend(db, c, iid, out, depth + 1);
  }
}

// A style is a leaf of the hierarchy: its parent is its group, and it reports no children.
class StyleHierarchyImpl final : public hostkernel::CompactUnknown<IStyleGroupHierarchy> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetHierarchyType() const override { return kStyle; }
  void GetName(QRString* out) const override { *out = D() ? Name(D()->Read().name) : QRString(); }
  UID GetParentNodeUID() const override { return D() ? D()->Read().group : kInvalidUID; }
  int32 GetChildCount() const override { return 0; }
  UID GetChildUID(int32) const override { return kInvalidUID; }
  // Leaves the list exactly as it came, without even setting its database.
  void GetDescendents(UIDList*, IID) const override {}

 private:
  StyleData* D() const { return PeekData<StyleData>(this, kStyleDataIID); }
};

class GroupHierarchyImpl final : public hostkernel::CompactUnknown<IStyleGroupHierarchy> {
 public:
  using CompactUnknown::CompactUnknown;
  // The type is derived from the parent and not stored: a valid parent makes it a group, and no
  // parent, or no record, makes it a root group.
  int32 GetHierarchyType() const override { return D() && D()->Read().parent.IsValid() ? kGroup : kRootGroup; }
  void GetName(QRString* out) const override { *out = D() ? Name(D()->Read().name) : QRString(); }
  UID GetParentNodeUID() const override { return D() ? D()->Read().parent : kInvalidUID; }
  int32 GetChildCount() const override { return D() ? int32(D()->Read().children.size()) : 0; }
  UID GetChildUID(int32 i) const override {
    // Indexes outside the list give kInvalidUID: with three children, 0 to 2 answer and -1 or 3 do
    // not.
    return D() && i >= 0 && size_t(i) < D()->Read().children.size() ? D()->Read().children[size_t(i)] : kInvalidUID;
  }
  void GetDescendents(UIDList* out, IID iid) const override {
    if (!out) return;
    IDataBase* db = ::GetDataBase(this);
    // The database is set before the walk, since a UID has meaning only within its database.
    out->SetDataBase(db);
    Descend(db, ::GetUID(this), iid, out, 0);
  }

 private:
  StyleGroupData* D() const { return PeekData<StyleGroupData>(this, kStyleGroupDataIID); }
};

class StyleInfoImpl final : public hostkernel::CompactUnknown<IStyleInfo> {
 public:
  using CompactUnknown::CompactUnknown;
  void GetName(QRString* out) const override { *out = D() ? Name(D()->Read().name) : QRString(); }
  UID GetBasedOn() const override { return D() ? D()->Read().basedOn : kInvalidUID; }
  // Gives just the attributes in this style's own record; nothing is taken from the style it is
  // based on. Without a record the caller's list is replaced by an empty one.
  void GetOwnAttributes(AttributeBossList* out) const override {
    if (out) *out = D() ? ListOfSet(D()->Read().attributes) : AttributeBossList();
  }
  bool16 IsRootStyle() const override { return D() && D()->Read().root ? kTrue : kFalse; }

 private:
  StyleData* D() const { return PeekData<StyleData>(this, kStyleDataIID); }
};

// One template serves the paragraph, character, object, table and cell styles. The kind is used
// directly as the index into rootGroups and rootStyles, so the enum's values and the order of
// those arrays must change together.
template <StyleKind kKind>
class StyleGroupManagerImpl final : public hostkernel::CompactUnknown<IStyleGroupManager> {
 public:
  using CompactUnknown::CompactUnknown;
  UID GetRootHierarchyUID() const override { return D() ? D()->Read().rootGroups[int(kKind)] : kInvalidUID; }
  IQRUnknown* QueryRootHierarchy(IID iid) const override {
    const UID r = GetRootHierarchyUID();
    return r.IsValid() ? ::GetDataBase(this)->Instantiate(r, iid) : nullptr;
  }
  UID GetRootStyleUID() const override { return D() ? D()->Read().rootStyles[int(kKind)] : kInvalidUID; }
  // Compares the whole UTF-8 name exactly, so case counts. Groups are not part of the comparison:
  // when two groups hold styles of the same name, the first one in the order of the walk is
  // returned.
  UID FindStyleByName(const QRString& name) const override {
    IDataBase* db = ::GetDataBase(this);
    const std::string wanted = name.GetUTF8String();
    UIDList all(db);
    // Asking for kStyleInfoIID limits the list to nodes that carry style information, while the
    // walk still passes through the groups.
    Descend(db, GetRootHierarchyUID(), kStyleInfoIID, &all, 0);
    for (UID u : all.UIDs()) {
      auto* s = PeekData<StyleData>(db, u, kStyleDataIID);
      if (s && s->Read().name == wanted) return u;
    }
    return kInvalidUID;
  }

 private:
  TextWorkspaceData* D() const { return PeekData<TextWorkspaceData>(this, kTextWorkspaceDataIID); }
};

class StyleResolverImpl final : public hostkernel::CompactUnknown<IStyleResolver> {
 public:
  using CompactUnknown::CompactUnknown;
  void ResolveStyle(UID style, AttributeBossList* out) const override {
    if (!out) return;
    // Cleared before the style is looked up, so an unknown style yields an empty list and not the
    // caller's old contents.
    out->ClearAllOverrides();
    IDataBase* db = ::GetDataBase(this);
    if (!PeekData<StyleData>(db, style, kStyleDataIID)) return;
    // The qualifier is needed because the member function of the same name hides the free one.
    AttrSet resolved = hosttext::ResolveStyle(db, style);
    // A paragraph style stands on the document's defaults of every text attribute.
    auto* s = PeekData<StyleData>(db, style, kStyleDataIID);
    if (s->Read().kind == int32(StyleKind::kParagraph)) {
      // The defaults go in first and the style is applied over them, so the style wins. If the
      // defaults have A = 1 and B = 2 and the style sets B = 5, the list holds A = 1 and B = 5.
      // Other kinds of style get no defaults added.
      AttrSet all = DefaultAttributes(db);
      all.Apply(resolved);
      resolved = std::move(all);
    }
    *out = ListOfSet(resolved);
  }
};

class ConditionPrefsImpl final : public hostkernel::CompactUnknown<IConditionPrefs> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetIndicatorMode() const override { return D() ? D()->Read().indicatorMode : kShowIndicators; }
  int32 GetConditionCount() const override { return D() ? int32(D()->Read().conditions.size()) : 0; }
  UID GetNthConditionUID(int32 i) const override {
    return D() && i >= 0 && size_t(i) < D()->Read().conditions.size() ? D()->Read().conditions[size_t(i)] : kInvalidUID;
  }
  UID FindCondition(const QRString& name) const override {
    if (!D()) return kInvalidUID;
    const std::string wanted = name.GetUTF8String();
    // The first condition with exactly this name is returned; entries whose record cannot be found
    // are skipped.
    for (UID c : D()->Read().conditions) {
      auto* cd = PeekData<ConditionData>(::GetDataBase(this), c, kConditionDataIID);
      if (cd && cd->Read().name == wanted) return c;
    }
    return kInvalidUID;
  }

 private:
  TextWorkspaceData* D() const { return PeekData<TextWorkspaceData>(this, kTextWorkspaceDataIID); }
};

class ConditionImpl final : public hostkernel::CompactUnknown<ICondition> {
 public:
  using CompactUnknown::CompactUnknown;
  void GetName(QRString* out) const override { *out = D() ? Name(D()->Read().name) : QRString(); }
  // A condition without a record counts as hidden, although its indicator below falls back to
  // kUnderline.
  bool16 IsVisible() const override { return D() && D()->Read().visible ? kTrue : kFalse; }
  int32 GetIndicator() const override { return D() ? D()->Read().indicator : kUnderline; }

 private:
  ConditionData* D() const { return PeekData<ConditionData>(this, kConditionDataIID); }
};

}  // namespace

void AddStyleDefinitions(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  auto add = [&](auto record) { set.implementations.push_back(std::move(record)); };
  add(MakeHostImplementation<StyleHierarchyImpl>(kStyleHierarchyImpl, "kStyleHierarchyImpl"));
  add(MakeHostImplementation<GroupHierarchyImpl>(kGroupHierarchyImpl, "kStyleGroupHierarchyImpl"));
  add(MakeHostImplementation<StyleInfoImpl>(kStyleInfoImpl, "kStyleInfoImpl"));
  // Each kind of style needs its own registration, and the kind must match the ID beside it: a
  // mismatched pair would answer with another kind's root group and root style.
  add(MakeHostImplementation<StyleGroupManagerImpl<StyleKind::kParagraph>>(kParaStyleGroupsImpl, "kParaStyleGroupManagerImpl"));
  add(MakeHostImplementation<StyleGroupManagerImpl<StyleKind::kCharacter>>(kCharStyleGroupsImpl, "kCharStyleGroupManagerImpl"));
  add(MakeHostImplementation<StyleGroupManagerImpl<StyleKind::kObject>>(kObjectStyleGroupsImpl, "kObjectStyleGroupManagerImpl"));
  add(MakeHostImplementation<StyleGroupManagerImpl<StyleKind::kTable>>(kTableStyleGroupsImpl, "kTableStyleGroupManagerImpl"));
  add(MakeHostImplementation<StyleGroupManagerImpl<StyleKind::kCell>>(kCellStyleGroupsImpl, "kCellStyleGroupManagerImpl"));
  add(MakeHostImplementation<StyleResolverImpl>(kStyleResolverImpl, "kStyleResolverImpl"));
  add(MakeHostImplementation<ConditionPrefsImpl>(kConditionPrefsImpl, "kConditionPrefsImpl"));
  add(MakeHostImplementation<ConditionImpl>(kConditionImpl, "kConditionImpl"));
}

}  // namespace hosttext
