// Numbers of the host's own classes, interfaces and services that the plug-in's data does not fix.
// They are chosen once here, below the plug-in's block (80385 upward). Numbers the plug-in's
// documents name (kDocumentIID 3586 and the rest) live in the header of their interface.
#pragma once

#include "host/IDs.h"

// Classes of the kernel.
constexpr ClassID kSessionBoss{2};
constexpr ClassID kWorkspaceBoss{3};       // root of the session database
constexpr ClassID kApplicationBoss{4};
constexpr ClassID kUtilsBoss{5};
constexpr ClassID kDocBoss{3585};
constexpr ClassID kDocWorkspaceBoss{3587};

// Implementations of the kernel (1 to 99; each host area keeps its implementations in a block of
// its own).
constexpr ImplementationID kSessionImpl{1};
constexpr ImplementationID kPlugInRegistryImpl{2};
constexpr ImplementationID kServiceRegistryImpl{3};

// Plug-ins whose boss definitions name no plug-in ID get one from here on.
constexpr PluginID kFirstHostAssignedPlugin{1000};

// Commands and undo, notifications, the idle loop, the user-facing services and the interface
// binder (host/command, notify, idle, ui, graphics/Binder) take 70100 to 70139 in every role. Each
// number is written beside its interface (kIdleTaskIID in IIdleTask.h, kSubjectImpl in ISubject.h,
// kSignalMgrBoss in ISignalMgr.h, kErrorStringService in IErrorStringService.h...); the host-internal
// undo registry (IID 70104, implementation 70118) in host/command/UndoState.cpp. The persistent stream
// (IQRStream) is interface 70142 and the session (ISession) 70143, numbers no plug-in data names.
// The document's interactive elements, hierarchy, binding and transparency-checker pieces take 3800
// to 3819 in every role (host/document).
// The text area (host/text, host/table) takes 70200 to 70499 in every role (host/TextIDs.h).
// The drawing (host/draw) takes 70500 to 70539 in every role: draw-event handlers (IID 70500), the
// dynamic-documents context (IID 70501), the draw helper's private state (IID 70502) and the
// implementations of the draw helper, the draw-event dispatcher and the drawing utilities.
// The package's host pieces take 70540 to 70599 in every role: tasks and the job service (host/task,
// 70540 up, ITaskJobService 90433 aside), the plug-in data list and session plug-in list, the owner
// and URI utilities, print settings (70556 to 70564), transparency utilities and colour settings;
// the report writers' pieces take 70590 to 70599 (the package report's interface 70590, the
// file-version utility 70591, a book's print settings 70592).
