// The numbers of book preflight: the classes of a book's preflight data and of its per-document
// records, the protocols and messages its objects send, and the status keys of a book run.
#pragma once

#include <string_view>

#include "host/IDs.h"

// A book's preflight data: its records, its options, its controller and its observer. Made in no
// database, one per book, on demand.
constexpr ClassID kPreflightBookDataBoss{80450};
// One record per book document.
constexpr ClassID kPreflightBookContentDataBoss{80451};

// On the data boss's subject: a record changed (state, or the results of its document).
constexpr IID kPreflightBookDataProtocol{80457};
constexpr MessageID kPreflightBookDataChangedMessage{80597};
// On the book's subject: the book's reference was given other preflight data.
constexpr IID kPreflightBookRefProtocol{80456};
constexpr MessageID kPreflightBookRefChangedMessage{80596};
// On the data boss's subject: the set-book-options command changed the book's options.
constexpr IID kPreflightBookOptionsProtocol{80455};
constexpr MessageID kSetPreflightBookOptionsChange{80452};

// What a book run is doing, as IPreflightBookController::GetStatus names it (keys, untranslated).
inline constexpr std::string_view kPreflightStatusComplete = "PreflightStatusComplete";
inline constexpr std::string_view kPreflightStatusCancelling = "PreflightStatusCancelling";
inline constexpr std::string_view kPreflightStatusOpening = "PreflightStatusOpening";
inline constexpr std::string_view kPreflightStatusConfiguring = "PreflightStatusConfiguring";
inline constexpr std::string_view kPreflightStatusPreflighting = "PreflightStatusPreflighting";
inline constexpr std::string_view kPreflightStatusClosing = "PreflightStatusClosing";
