// The classes of the text area and the interfaces it adds onto the document model's classes, the
// session, its workspace and the utilities boss.
#include "document/DocumentData.h"
#include "host/DocumentIDs.h"
#include "host/HostIDs.h"
#include "host/IAppliedConditions.h"
#include "host/ICaptionDataProvider.h"
#include "host/ICellText.h"
#include "host/ICondition.h"
#include "host/IConditionPrefs.h"
#include "host/IFootnote.h"
#include "host/IFrameText.h"
#include "host/IGeometry.h"
#include "host/ILayoutControlUtils.h"
#include "host/INote.h"
#include "host/IOwnedItem.h"
#include "host/IPageItem.h"
#include "host/IParcelList.h"
#include "host/IParcelListHolder.h"
#include "host/IRelatedObjects.h"
#include "host/ISelectionManager.h"
#include "host/ISelectionUtils.h"
#include "host/IServiceRegistry.h"
#include "host/ISpellingPrefs.h"
#include "host/ISpellingUtils.h"
#include "host/IStoryList.h"
#include "host/IStringData.h"
#include "host/IStyleGroupHierarchy.h"
#include "host/IStyleGroupManager.h"
#include "host/IStyleInfo.h"
#include "host/IStyleResolver.h"
#include "host/ITableAttributes.h"
#include "host/ITableFrame.h"
#include "host/ITableModel.h"
#include "host/ITableSelectionSuite.h"
#include "host/ITextColumn.h"
#include "host/ITextComposer.h"
#include "host/ITextContent.h"
#include "host/ITextModel.h"
#include "host/ITextScanner.h"
#include "host/ITextSelectionSuite.h"
#include "host/ITextVariable.h"
#include "host/ITextVariableInstance.h"
#include "host/ITextVariableTable.h"
#include "host/ITrackedChangeUtils.h"
#include "host/ITransform.h"
#include "host/IVariableInstanceUtils.h"
#include "host/IViewUtils.h"
#include "host/IWaxStrand.h"
#include "host/IXRefDestination.h"
#include "host/IXRefSource.h"
#include "host/IXRefSourceMarker.h"
#include "host/IXRefUtils.h"
#include "host/TextIDs.h"
#include "kernel/Kernel.h"
#include "text/StoryAttributes.h"
#include "text/StoryComposition.h"
#include "text/StyleData.h"
#include "text/TextImplIDs.h"
#include "text/TextModelInternals.h"
#include "text/TextObjectData.h"

namespace hosttext {

// Fills the kernel's definition set for text: implementation records first, then classes that pair
// interface IDs with implementation IDs, then add-ins that put further interfaces on classes such
// as the document and the utilities boss. DefineTextClasses does all of it, and a constant at the
// end holds its address together with the name "text". The Add functions declared here are called
// from it and receive the same set. A class entry is joined to its code only by the implementation
// ID, so an ID in a table needs a record pushed under the same ID.
void AddStoryCompositionImplementations(hostkernel::DefinitionSet& set);
void AddAttributeDefinitions(hostkernel::DefinitionSet& set);
void AddTextModelDefinitions(hostkernel::DefinitionSet& set);
void AddWaxDefinitions(hostkernel::DefinitionSet& set);
void AddStyleDefinitions(hostkernel::DefinitionSet& set);
void AddTextFrameDefinitions(hostkernel::DefinitionSet& set);
void AddOwnedObjectDefinitions(hostkernel::DefinitionSet& set);
void AddTableDefinitions(hostkernel::DefinitionSet& set);
void AddTextUtilsDefinitions(hostkernel::DefinitionSet& set);
void AddSelectionDefinitions(hostkernel::DefinitionSet& set);
void AddSpellingDefinitions(hostkernel::DefinitionSet& set);
void AddDocumentTextDefinitions(hostkernel::DefinitionSet& set);
void AddTextCommandDefinitions(hostkernel::DefinitionSet& set);
void AddInlineDefinitions(hostkernel::DefinitionSet& set);

namespace {

// T stands in no parameter, so each caller has to name it. Nothing ties T to the ID at compile
// time: a wrong pairing still builds, and it would show only when code reads the data as the type
// it expects.
template <class T>
void Data(hostkernel::DefinitionSet& set, ImplementationID id, const char* name) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<T>(id, name));
}

// Works by appending alone and never looks at what the set already holds. Calling it twice on one
// set would therefore enter each record and class a second time.
void DefineTextClasses(hostkernel::DefinitionSet& set) {
  // The sixteen data records come from Data because they need nothing but a type, an ID and a
  // name. The behaviour on top of this data is registered by the Add functions further down.
  Data<StoryData>(set, kStoryDataImpl, "kStoryDataImpl");
  Data<StyleData>(set, kStyleDataImpl, "kStyleDataImpl");
  Data<StyleGroupData>(set, kStyleGroupDataImpl, "kStyleGroupDataImpl");
  Data<TextWorkspaceData>(set, kTextWorkspaceDataImpl, "kTextWorkspaceDataImpl");
  Data<ConditionData>(set, kConditionDataImpl, "kConditionDataImpl");
  // Footnotes use the general OwnedData type. StoryOfHolder reads kFootnoteDataIID as OwnedData
  // too, so a change of type here has to be made there as well.
  Data<OwnedData>(set, kFootnoteDataImpl, "kFootnoteDataImpl");
  Data<NoteData>(set, kNoteDataImpl, "kNoteDataImpl");
  Data<TableData>(set, kTableDataImpl, "kTableDataImpl");
  Data<CellTextData>(set, kCellTextDataImpl, "kCellTextDataImpl");
  Data<TableFrameData>(set, kTableFrameDataImpl, "kTableFrameDataImpl");
  // The text name is spelled differently from the constant, as it is for the instance and
  // destination data below. A search for one spelling does not find the other.
  Data<VariableData>(set, kVariableDataImpl, "kTextVariableDataImpl");
  Data<InstanceData>(set, kInstanceDataImpl, "kVariableInstanceDataImpl");
  Data<XRefSourceData>(set, kXRefSourceDataImpl, "kXRefSourceDataImpl");
  Data<DestinationData>(set, kDestinationDataImpl, "kXRefDestinationDataImpl");
  Data<TextFrameData>(set, kTextFrameDataImpl, "kTextFrameDataImpl");
  Data<TextPartData>(set, kTextPartDataImpl, "kTextPartDataImpl");

  // This function is declared in TextImplIDs.h. The fourteen called after it are declared at the
  // top of this file, so a new one needs both a declaration and a call here.
  AddStoryAttributesImplementations(set);
  AddStoryCompositionImplementations(set);
  AddAttributeDefinitions(set);
  AddTextModelDefinitions(set);
  AddWaxDefinitions(set);
  AddStyleDefinitions(set);
  AddTextFrameDefinitions(set);
  AddOwnedObjectDefinitions(set);
  AddTableDefinitions(set);
  AddTextUtilsDefinitions(set);
  AddSelectionDefinitions(set);
  AddSpellingDefinitions(set);
  AddDocumentTextDefinitions(set);
  AddTextCommandDefinitions(set);
  AddInlineDefinitions(set);

  // One story object carries its data, its caches and its reading interfaces, and these reach each
  // other through this table. TextModelImpl::QueryWaxStrand, for example, asks its own object for
  // kWaxStrandIID, so without that entry the call would have nothing to find.
  set.classes.push_back({kStoryBoss,
                         "kStoryBoss",
                         {},
                         {{kStoryDataIID, kStoryDataImpl},
                          {kStoryAttributesIID, kStoryAttributesImpl},
                          {kStoryCompositionIID, kStoryCompositionImpl},
                          {kStorySpellingIID, kStorySpellingImpl},
                          {kTextModelIID, kTextModelImpl},
                          {kTextScannerIID, kTextScannerImpl},
                          {kWaxStrandIID, kWaxStrandImpl},
                          {kParcelListHolderIID, kParcelListHolderImpl},
                          {kParcelListIID, kParcelListImpl}}});
  // A footnote is both an item anchored in a story and a holder of text. Its text is a thread of
  // the story, and the parcel interfaces are the same implementations the story uses; they find
  // the story through the footnote's data.
  set.classes.push_back({kFootnoteBoss,
                         "kFootnoteBoss",
                         {},
                         {{kFootnoteDataIID, kFootnoteDataImpl},
                          {kFootnoteIID, kFootnoteImpl},
                          {kOwnedItemIID, kOwnedItemImpl},
                          {kParcelListHolderIID, kParcelListHolderImpl},
                          {kParcelListIID, kParcelListImpl}}});
  // Unlike a footnote, a note gets no parcel interfaces, and StoryOfHolder answers no story for
  // its class. StoryOfOwned is the function that leads from a note to its story.
  set.classes.push_back({kNoteBoss,
                         "kNoteBoss",
                         {},
                         {{kNoteDataIID, kNoteDataImpl}, {kNoteIID, kNoteImpl}, {kOwnedItemIID, kOwnedItemImpl}}});
  // The table's data names the story, and the cells reach the story through it. The parcel
  // interfaces are therefore on the cell texts and not on the table.
  set.classes.push_back({kTableModelBoss,
                         "kTableModelBoss",
                         {},
                         {{kTableDataIID, kTableDataImpl},
                          {kTableModelIID, kTableModelImpl},
                          {kTableAttributesIID, kTableAttributesImpl},
                          {kOwnedItemIID, kOwnedItemImpl}}});
  // A cell text holds its table and not its story, so the parcel code goes from cell to table to
  // story. It is not an owned item itself: the table is what the story anchors.
  set.classes.push_back({kCellTextBoss,
                         "kCellTextBoss",
                         {},
                         {{kCellTextDataIID, kCellTextDataImpl},
                          {kCellTextIID, kCellTextImpl},
                          {kParcelListHolderIID, kParcelListHolderImpl},
                          {kParcelListIID, kParcelListImpl}}});
  set.classes.push_back({kTableFrameBoss,
                         "kTableFrameBoss",
                         {},
                         {{kTableFrameDataIID, kTableFrameDataImpl}, {kTableFrameIID, kTableFrameImpl}}});
  // An instance is anchored in a story like a footnote or a table and so shares kOwnedItemImpl
  // with them. The variable it shows is a separate class, which has no owned-item entry.
  set.classes.push_back({kVariableInstanceBoss,
                         "kVariableInstanceBoss",
                         {},
                         {{kInstanceDataIID, kInstanceDataImpl},
                          {kTextVariableInstanceIID, kVariableInstanceImpl},
                          {kOwnedItemIID, kOwnedItemImpl},
                          {kVariableNameIID, kVariableNameImpl}}});
  set.classes.push_back({kTextVariableBoss,
                         "kTextVariableBoss",
                         {},
                         {{kVariableDataIID, kVariableDataImpl}, {kTextVariableIID, kTextVariableImpl}}});
  set.classes.push_back({kXRefSourceBoss,
                         "kXRefSourceBoss",
                         {},
                         {{kXRefSourceDataIID, kXRefSourceDataImpl},
                          {kXRefSourceIID, kXRefSourceImpl},
                          {kXRefSourceMarkerIID, kXRefSourceMarkerImpl}}});
  set.classes.push_back({kXRefDestinationBoss,
                         "kXRefDestinationBoss",
                         {},
                         {{kDestinationDataIID, kDestinationDataImpl}, {kXRefDestinationIID, kXRefDestinationImpl}}});
  set.classes.push_back({kConditionBoss,
                         "kConditionBoss",
                         {},
                         {{kConditionDataIID, kConditionDataImpl}, {kConditionIID, kConditionImpl}}});
  // Groups and styles answer the same interface, kStyleGroupHierarchyIID, through different
  // implementations. A caller can walk from a group to a style without first asking which of the
  // two it has.
  set.classes.push_back({kStyleGroupBoss,
                         "kStyleGroupBoss",
                         {},
                         {{kStyleGroupDataIID, kStyleGroupDataImpl}, {kStyleGroupHierarchyIID, kGroupHierarchyImpl}}});
  // Only the first element spells out std::pair. It fixes the element type for the whole list and
  // turns the literal into a const char*, so names of different lengths fit and the plain braces
  // after it convert.
  for (auto [cls, name] : {std::pair{kParaStyleBoss, "kParaStyleBoss"},
                           {kCharStyleBoss, "kCharStyleBoss"},
                           {kObjectStyleBoss, "kObjectStyleBoss"},
                           {kTableStyleBoss, "kTableStyleBoss"},
                           {kCellStyleBoss, "kCellStyleBoss"}}) {
    // The five kinds of style get identical tables, so the class ID is all that tells a paragraph
    // style from a cell style here. An interface meant for one kind only must not be added inside
    // this loop.
    set.classes.push_back({cls,
                           name,
                           {},
                           {{kStyleDataIID, kStyleDataImpl},
                            {kStyleGroupHierarchyIID, kStyleHierarchyImpl},
                            {kStyleInfoIID, kStyleInfoImpl}}});
  }
  // The text content and the columns of a text frame are page items below it.
  for (auto [cls, name, own] : {std::tuple{kTextContentBoss, "kTextContentBoss", hostkernel::InterfaceEntry{kTextContentIID, kTextContentImpl}},
                                std::tuple{kTextColumnBoss, "kTextColumnBoss", hostkernel::InterfaceEntry{kTextColumnIID, kTextColumnImpl}}}) {
    // Content and column differ only in the last entry, own. The shared geometry and hierarchy
    // code tells them apart at run time by the column number in TextPartData: zero or more is a
    // column, a negative number the content.
    set.classes.push_back({cls,
                           name,
                           {},
                           {{kTextPartDataIID, kTextPartDataImpl},
                            {kRelatedObjectsIID, kTextPartRelatedImpl},
                            {kTransformIID, kTextPartTransformImpl},
                            {kGeometryIID, kTextPartGeometryImpl},
                            {kPageItemIID, kTextPartPageItemImpl},
                            own}});
  }
  // The service interface takes its ID from IZorpServiceProvider itself. It shares the boss with
  // the caption interface, so whoever finds the service can query the same object for the
  // captions.
  set.classes.push_back({kCaptionDataProviderBoss,
                         "kCaptionDataProviderBoss",
                         {},
                         {{IZorpServiceProvider::kDefaultIID, kCaptionProviderServiceImpl},
                          {kCaptionDataProviderIID, kCaptionProviderImpl}}});

  // An add-in names a class that is not pushed in this function and lists what it gains.
  // TextFrameData also serves as a mark: code that walks a story's frames skips those on which
  // PeekData finds none.
  set.addIns.push_back({kTextFrameBoss, {{kTextFrameDataIID, kTextFrameDataImpl}, {kFrameTextIID, kFrameTextImpl}}});
  // These are per-document services, reached by querying the document object. The composer and the
  // selection suites are here and not on the story because one document can hold many stories.
  set.addIns.push_back({kDocBoss,
                        {{kStoryListIID, kStoryListImpl},
                         {kTextComposerIID, kTextComposerImpl},
                         {kStyleResolverIID, kStyleResolverImpl},
                         {kSelectionManagerIID, kSelectionManagerImpl},
                         {kTextSelectionSuiteIID, kTextSelectionSuiteImpl},
                         {kTableSelectionSuiteIID, kTableSelectionSuiteImpl}}});
  // Each kind of style has a group manager with an interface ID and an implementation of its own,
  // although the styles themselves share one set. TextModelImpl::QueryPreferences looks up its
  // interface on the document's workspace, so these entries can be reached from a story.
  set.addIns.push_back({kDocWorkspaceBoss,
                        {{kTextWorkspaceDataIID, kTextWorkspaceDataImpl},
                         {kParaStyleGroupManagerIID, kParaStyleGroupsImpl},
                         {kCharStyleGroupManagerIID, kCharStyleGroupsImpl},
                         {kObjectStyleGroupManagerIID, kObjectStyleGroupsImpl},
                         {kTableStyleGroupManagerIID, kTableStyleGroupsImpl},
                         {kCellStyleGroupManagerIID, kCellStyleGroupsImpl},
                         {kConditionPrefsIID, kConditionPrefsImpl},
                         {kTextVariableTableIID, kVariableTableImpl}}});
  // Spelling preferences go on kWorkspaceBoss and not on the document's workspace, so asking the
  // document's workspace for them does not lead to this entry.
  set.addIns.push_back({kWorkspaceBoss, {{kSpellingPrefsIID, kSpellingPrefsImpl}}});
  // Each utility has its own interface ID on the one utilities boss. Two utilities under the same
  // ID could not both be reached by a query.
  set.addIns.push_back({kUtilsBoss,
                        {{kVariableInstanceUtilsIID, kVariableInstanceUtilsImpl},
                         {kXRefUtilsIID, kXRefUtilsImpl},
                         {kTrackedChangeUtilsIID, kTrackedChangeUtilsImpl},
                         {kSpellingUtilsIID, kSpellingUtilsImpl},
                         {kLayoutControlUtilsIID, kLayoutControlUtilsImpl},
                         {kViewUtilsIID, kViewUtilsImpl},
                         {kSelectionUtilsIID, kSelectionUtilsImpl}}});
}

// Only the address of DefineTextClasses is handed over; nothing is defined by the argument itself.
// The constant has internal linkage, so other files cannot name it, and it has to stay in the same
// file as the function, which is local too.
const hostkernel::HostDefinitions gTextDefinitions{"text", &DefineTextClasses};

}  // namespace
}  // namespace hosttext
