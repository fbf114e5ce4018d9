// Numbers of the document model that no interface header owns: its classes, implementations,
// signals and notification messages. Chosen once here; the interface IDs sit in their own headers.
#pragma once

#include "host/HostIDs.h"
#include "host/IDs.h"

// ---- Classes ---------------------------------------------------------------------------------------
// kDocBoss (3585) and kDocWorkspaceBoss (3587) are in HostIDs.h.
constexpr ClassID kSpreadBoss{3590};
constexpr ClassID kMasterSpreadBoss{5122};
constexpr ClassID kPageBoss{3591};
// 769: checks that walk up from an item stop at its spread layer by this number.
constexpr ClassID kSpreadLayerBoss{769};
constexpr ClassID kDocumentLayerBoss{3593};
// Page items. Rectangles, ovals, polygons, lines and graphic frames are spline items; the placed
// graphics are the classes the plug-in names (5890 image, 9473 PDF, 26113 EPS).
constexpr ClassID kSplineItemBoss{3594};
constexpr ClassID kGroupItemBoss{3595};
constexpr ClassID kTextFrameBoss{3596};
constexpr ClassID kImageItemBoss{5890};
constexpr ClassID kPDFItemBoss{9473};
constexpr ClassID kEPSItemBoss{26113};
constexpr ClassID kSwatchBoss{3597};
constexpr ClassID kInkBoss{3598};
constexpr ClassID kStoryBoss{3599};
// The signal manager of document signals (IDocumentSignalData 3614, IDocCreationData 3606).
constexpr ClassID kDocumentSignalMgrBoss{3600};
// Commands of the document model.
constexpr ClassID kNewDocCmdBoss{3601};
constexpr ClassID kOpenDocCmdBoss{3602};
constexpr ClassID kSaveDocCmdBoss{3603};
constexpr ClassID kSaveAsDocCmdBoss{3604};
constexpr ClassID kSaveACopyCmdBoss{3605};
constexpr ClassID kCloseDocCmdBoss{3607};
constexpr ClassID kMoveItemCmdBoss{3608};
constexpr ClassID kResizeItemCmdBoss{3609};
constexpr ClassID kSetFillCmdBoss{3610};
constexpr ClassID kSetStrokeCmdBoss{3611};
constexpr ClassID kNewPageItemCmdBoss{3612};
constexpr ClassID kDeletePageItemCmdBoss{3613};
constexpr ClassID kNewPageCmdBoss{3615};
constexpr ClassID kDeletePageCmdBoss{3616};
constexpr ClassID kSetPageSizeCmdBoss{3617};
constexpr ClassID kSetBleedCmdBoss{3618};
constexpr ClassID kRelinkCmdBoss{3619};
constexpr ClassID kShowLayerCmdBoss{3620};

// ---- Document signals (service IDs of the responders) and the document-list messages --------------
constexpr ServiceID kNewDocumentSignal{3595};
constexpr ServiceID kDocPageRangeSignal{3596};
constexpr ServiceID kOpenDocumentSignal{3598};
constexpr ServiceID kDocSavedSignal{3601};
constexpr ServiceID kDocSavedAsSignal{3603};
constexpr ServiceID kCloseDocumentSignal{3610};
// Signals this host adds around the ones above (before a save, a save as, a copy and a close).
constexpr ServiceID kBeforeSaveDocSignal{3600};
constexpr ServiceID kBeforeSaveAsDocSignal{3602};
constexpr ServiceID kDocSavedACopySignal{3604};
constexpr ServiceID kBeforeCloseDocSignal{3609};
// The host's declaration of the document signals above (IZorpServiceProvider 289), for the boss
// definitions of responder classes: a class with it and an IResponder hears every one of them.
constexpr ImplementationID kDocResponderServiceImpl{3790};

// The application's document list and the application itself send these on kDocumentListProtocol;
// `changedBy` is the command, whose item list holds the document's UID in its database.
constexpr IID kDocumentListProtocol{3585};
constexpr MessageID kDocumentCreatedMessage{3588};
constexpr MessageID kDocumentOpenedMessage{3589};
constexpr MessageID kDocumentClosedMessage{3590};
constexpr MessageID kDocumentOpenedInteractiveMessage{65555};
constexpr MessageID kDocumentSavedMessage{3591};
