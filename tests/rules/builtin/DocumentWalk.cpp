// The expansion of a whole document for the rule tests.
#include "DocumentWalk.h"

#include <algorithm>
#include <set>

#include "engine/IPreflightExpansionHelper.h"
#include "engine/IPreflightObjectModel.h"
#include "host/IDataBase.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"

namespace builtintest {
namespace {

// Takes every child offered once; a child offered again (a secondary way) is not taken twice.
class TakingHelper final : public IPreflightExpansionHelper {
 public:
  // The pointers are held without a reference, so the model, database and options must outlive the
  // helper.
  TakingHelper(IPreflightObjectModel* model, IDataBase* db, IPreflightOptions* options)
      : fModel(model), fDB(db), fOptions(options) {}

  void SetCurrent(const PreflightObjectID& id) {
    fCurrent = id;
    // The cached object belongs to the previous ID; it is dropped here and made again only when
    // GetCurrentObjectBoss asks for it.
    fCurrentBoss.reset();
  }
  std::vector<PreflightObjectID> children;

  IPreflightProcess* GetProcess() const override { return nullptr; }
  IPreflightOptions* QueryProcessOptions() const override {
    return InterfacePtr<IPreflightOptions>::Share(fOptions).forget();
  }
  const PreflightObjectID* GetCurrentObjectID() const override { return &fCurrent; }
  IPreflightObject* GetCurrentObjectBoss() override {
    if (!fCurrentBoss) fCurrentBoss.reset(fModel->CreatePreflightObject(fCurrent));
    return fCurrentBoss.get();
  }
  IDataBase* GetTargetDocument() override { return fDB; }
  // The walk takes every class, because the choice of the types a rule visits is made afterwards
  // on the finished tree.
  bool IsClassWanted(ClassID) const override { return true; }
  bool HasNode(const PreflightObjectID& object) const override { return fSeen.count(object) > 0; }
  uint32 AddChild(const PreflightObjectID& child, bool) override {
    // The insertion doubles as the test: it fails for an ID already seen, which is then left out
    // of the children.
    if (!fSeen.insert(child).second) return ExpansionResult::kAlreadyLinked;
    children.push_back(child);
    return ExpansionResult::kNodeCreated | ExpansionResult::kQueuedToExpand;
  }
  uint32 AddChildSecondary(const PreflightObjectID& child) override { return AddChild(child, false); }
  void Postpone(const IQRUnknown*, uint32) override {}
  bool Finish(bool* isLive) override {
    if (isLive) *isLive = true;
    return false;
  }

 private:
  IPreflightObjectModel* fModel;
  IDataBase* fDB;
  IPreflightOptions* fOptions;
  PreflightObjectID fCurrent;
  InterfacePtr<IPreflightObject> fCurrentBoss;
  // Covers the whole walk, whereas children is emptied for each object. An object that offers one
  // of its ancestors therefore cannot make the walk endless.
  std::set<PreflightObjectID> fSeen;
};

}  // namespace

// The list of objects is both the result and the work queue: each object's new children go to its
// end and are expanded in turn, which gives the breadth-first order. A null document or a missing
// model gives an empty tree.
ExpandedDocument ExpandDocument(IDocument* document, uint32 documentNumber, IPreflightOptions* options) {
  ExpandedDocument tree;
  if (!document) return tree;
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  InterfacePtr<IPreflightObjectModel> model(hub ? hub->QueryObjectModel() : nullptr);
  if (!model) return tree;
  InterfacePtr<IPreflightOptions> defaults(CreateObject2<IPreflightOptions>(kPreflightOptionsBoss));
  IDataBase* db = document->GetDocDataBase();
  TakingHelper helper(model.get(), db, options ? options : defaults.get());
  tree.objects.push_back(objectinstance::MakeUIDObjectID(kOTDocument, documentNumber, db->GetRootUID()));
  tree.parents.push_back(-1);
  // Marks the document as seen, so that no descendant can add it again. The entry this leaves in
  // children is cleared before the first expansion.
  helper.AddChild(tree.objects.front(), false);
  // The size is read anew on each pass, since the body appends to the list.
  for (size_t i = 0; i < tree.objects.size(); ++i) {
    helper.children.clear();
    // The helper copies the ID, so it stays valid when the insertion below moves the list's
    // storage.
    helper.SetCurrent(tree.objects[i]);
    model->IterateChildren(&helper);
    tree.objects.insert(tree.objects.end(), helper.children.begin(), helper.children.end());
    // Adds one parent per child to keep both lists the same length. If the document offers three
    // children, the parents become -1, 0, 0, 0; two children of object 1 then add 1, 1.
    tree.parents.insert(tree.parents.end(), helper.children.size(), int32(i));
  }
  return tree;
}

std::vector<PreflightObjectID> ObjectsToVisit(IPreflightRuleVisitor* visitor,
                                              const std::vector<PreflightObjectID>& all) {
  std::vector<PreflightObjectID> out;
  if (!visitor) return out;
  const ZorpVector<ClassID> types = visitor->GetObjectTypesToVisit();
  for (const PreflightObjectID& id : all)
    if (std::find(types.begin(), types.end(), id.GetClassID()) != types.end()) out.push_back(id);
  return out;
}

}  // namespace builtintest
