// Implementation IDs of the text area (the host's block 70300 to 70499) and the registration
// functions of its files, which TextDefinitions.cpp calls. Host-internal.
#pragma once

#include "host/IDs.h"

namespace hostkernel {
// Gives each implementation of the text area the number that joins it to its classes, and declares
// one registration function. A constant is used where an implementation record is made and again
// where a class table lists it beside an interface ID, so both places follow when it changes. The
// numbers must differ from each other; their order has no effect, and gaps separate the groups.
// DefinitionSet is only named, which is enough for a reference parameter and spares users of this
// header the kernel's own.
struct DefinitionSet;
}

namespace hosttext {

// Persistent data.
constexpr ImplementationID kStoryDataImpl{70300};
// One record for all five style classes, which carry the same data under kStyleDataIID.
constexpr ImplementationID kStyleDataImpl{70301};
constexpr ImplementationID kStyleGroupDataImpl{70302};
constexpr ImplementationID kTextWorkspaceDataImpl{70303};
constexpr ImplementationID kConditionDataImpl{70304};
// Registered with the type OwnedData; there is no separate footnote type behind this ID.
constexpr ImplementationID kFootnoteDataImpl{70305};
constexpr ImplementationID kNoteDataImpl{70306};
// Holds the table's story, which the cell texts need as well: their own data names only the table.
constexpr ImplementationID kTableDataImpl{70307};
constexpr ImplementationID kCellTextDataImpl{70308};
constexpr ImplementationID kTableFrameDataImpl{70309};
constexpr ImplementationID kVariableDataImpl{70310};
constexpr ImplementationID kInstanceDataImpl{70311};
constexpr ImplementationID kXRefSourceDataImpl{70312};
constexpr ImplementationID kDestinationDataImpl{70313};
// Put on the text frame class by an add-in. The data under the next ID belongs to the frame's
// content and columns, which are objects of their own.
constexpr ImplementationID kTextFrameDataImpl{70314};
constexpr ImplementationID kTextPartDataImpl{70315};
// Listed on kWorkspaceBoss by an add-in. The sixteen IDs before it are registered by the Data
// calls in DefineTextClasses; this one is not.
constexpr ImplementationID kSpellingPrefsImpl{70316};

// Caches beside persistent data (not persistent).
constexpr ImplementationID kStoryAttributesImpl{70330};
// Filled on demand: QueryReadableComposition runs the first composition when the count is still 0.
constexpr ImplementationID kStoryCompositionImpl{70331};
constexpr ImplementationID kStorySpellingImpl{70332};

// Story boss.
constexpr ImplementationID kTextModelImpl{70340};
constexpr ImplementationID kTextScannerImpl{70341};
constexpr ImplementationID kWaxStrandImpl{70342};
// This ID and the next are listed on the story, footnote and cell text classes alike. A change to
// either implementation has to hold for all three.
constexpr ImplementationID kParcelListHolderImpl{70343};
constexpr ImplementationID kParcelListImpl{70344};
constexpr ImplementationID kStoryOwnedItemImpl{70345};

// Transient bosses.
constexpr ImplementationID kStoryThreadImpl{70350};
constexpr ImplementationID kFrameListImpl{70351};
// The four strand implementations from here to kOwnedItemStrandImpl share the boss kStrandBoss and
// its one state, kStrandStateImpl. The strand class kept in that state decides what they answer.
constexpr ImplementationID kStrandImpl{70352};
constexpr ImplementationID kAttributeStrandImpl{70353};
constexpr ImplementationID kSpellingStrandImpl{70354};
constexpr ImplementationID kOwnedItemStrandImpl{70355};
// Made from the same C++ type as kFrameListStateImpl. They are two IDs because each is listed
// under its own interface ID on its own boss.
constexpr ImplementationID kStrandStateImpl{70356};
constexpr ImplementationID kWaxRunImpl{70357};
constexpr ImplementationID kWaxRunValueImpl{70358};
constexpr ImplementationID kWaxRunAttributesImpl{70359};
constexpr ImplementationID kWaxAdornmentImpl{70360};
constexpr ImplementationID kWaxAdornmentAttributesImpl{70361};
constexpr ImplementationID kWaxStateImpl{70362};
constexpr ImplementationID kAttributeValueImpl{70363};
constexpr ImplementationID kAttributeReportImpl{70364};
constexpr ImplementationID kBoolAttributeImpl{70365};
constexpr ImplementationID kAppliedConditionsImpl{70366};
constexpr ImplementationID kAttributeSetStateImpl{70367};
constexpr ImplementationID kKentenAttributesImpl{70368};
constexpr ImplementationID kRubyAttributesImpl{70369};
constexpr ImplementationID kAttributeFontReferenceImpl{70370};
constexpr ImplementationID kCellParcelImpl{70371};
constexpr ImplementationID kTextMarkerImpl{70372};
constexpr ImplementationID kAttributeStateImpl{70373};
// Registered under the text name "kStoryThreadStateImpl", which differs from the constant.
constexpr ImplementationID kThreadStateImpl{70374};
constexpr ImplementationID kFrameListStateImpl{70375};
constexpr ImplementationID kCellParcelStateImpl{70376};
constexpr ImplementationID kTextMarkerStateImpl{70377};
constexpr ImplementationID kAdornmentStateImpl{70378};

// Styles and the workspace.
constexpr ImplementationID kStyleInfoImpl{70380};
// Serves kStyleGroupHierarchyIID on styles; kGroupHierarchyImpl serves the same interface on
// groups. Exchanging the two would still compile.
constexpr ImplementationID kStyleHierarchyImpl{70381};
constexpr ImplementationID kGroupHierarchyImpl{70382};
// First of five group managers, one for each kind of style. They cannot share an ID as the styles
// do, because all five are on the same workspace boss.
constexpr ImplementationID kParaStyleGroupsImpl{70383};
constexpr ImplementationID kCharStyleGroupsImpl{70384};
constexpr ImplementationID kObjectStyleGroupsImpl{70385};
constexpr ImplementationID kTableStyleGroupsImpl{70386};
constexpr ImplementationID kCellStyleGroupsImpl{70387};
constexpr ImplementationID kConditionPrefsImpl{70388};
constexpr ImplementationID kConditionImpl{70389};
constexpr ImplementationID kVariableTableImpl{70390};

// Document boss.
constexpr ImplementationID kStoryListImpl{70395};
constexpr ImplementationID kTextComposerImpl{70396};
constexpr ImplementationID kStyleResolverImpl{70397};
constexpr ImplementationID kSelectionManagerImpl{70398};
constexpr ImplementationID kTextSelectionSuiteImpl{70399};
constexpr ImplementationID kTableSelectionSuiteImpl{70400};

// Text frames and their parts.
constexpr ImplementationID kFrameTextImpl{70410};
constexpr ImplementationID kTextContentImpl{70411};
constexpr ImplementationID kTextColumnImpl{70412};
// This implementation and the three after it are shared by the text content and the columns.
constexpr ImplementationID kTextPartPageItemImpl{70413};
constexpr ImplementationID kTextPartGeometryImpl{70414};
constexpr ImplementationID kTextPartRelatedImpl{70415};
constexpr ImplementationID kTextPartTransformImpl{70416};

// Owned objects.
constexpr ImplementationID kFootnoteImpl{70420};
constexpr ImplementationID kNoteImpl{70421};
// One implementation for footnotes, notes, tables and variable instances, so it has to work from
// the class of the object it is on.
constexpr ImplementationID kOwnedItemImpl{70422};
constexpr ImplementationID kVariableInstanceImpl{70423};
constexpr ImplementationID kVariableNameImpl{70424};
constexpr ImplementationID kTextVariableImpl{70425};
constexpr ImplementationID kXRefSourceImpl{70426};
constexpr ImplementationID kXRefSourceMarkerImpl{70427};
constexpr ImplementationID kXRefDestinationImpl{70428};
constexpr ImplementationID kCaptionProviderImpl{70429};
// On the same boss as kCaptionProviderImpl, but listed under the default ID of the service
// provider interface.
constexpr ImplementationID kCaptionProviderServiceImpl{70430};

// Tables.
constexpr ImplementationID kTableModelImpl{70440};
constexpr ImplementationID kTableFrameImpl{70441};
constexpr ImplementationID kCellTextImpl{70442};

// Utilities and the session.
constexpr ImplementationID kVariableInstanceUtilsImpl{70451};
constexpr ImplementationID kXRefUtilsImpl{70452};
constexpr ImplementationID kTrackedChangeUtilsImpl{70453};
constexpr ImplementationID kSpellingUtilsImpl{70454};
constexpr ImplementationID kLayoutControlUtilsImpl{70455};
constexpr ImplementationID kViewUtilsImpl{70456};
constexpr ImplementationID kSelectionUtilsImpl{70457};
constexpr ImplementationID kCompositionTaskImpl{70458};
constexpr ImplementationID kTextEditCmdImpl{70459};
constexpr ImplementationID kInlineDataImpl{70460};  // persistent, with the data above
constexpr ImplementationID kAnchoredItemPositionImpl{70461};
constexpr ImplementationID kInlineHierarchyImpl{70462};
constexpr ImplementationID kInlineGeometryImpl{70463};
constexpr ImplementationID kInlineTransformImpl{70464};
constexpr ImplementationID kInlinePageItemImpl{70465};
constexpr ImplementationID kTableBoolAttributeImpl{70466};
// Listed on the table model class, away from the other table IDs above. It is the highest number
// in use here, which leaves 70468 to 70499 of the block free.
constexpr ImplementationID kTableAttributesImpl{70467};

// The registration functions of the area's files.
void AddStoryAttributesImplementations(hostkernel::DefinitionSet& set);

}  // namespace hosttext
