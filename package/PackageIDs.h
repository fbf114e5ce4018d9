// The package subsystem's numbers besides its implementation IDs: interfaces, classes and the host
// numbers it asks for by role.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"

// Interfaces of the package subsystem.
constexpr IID kVeluPrefsIID{80385};
constexpr IID kICCProfileDescIID{80387};
constexpr IID kInkDescIID{80388};
constexpr IID kJobTicketIID{80389};
constexpr IID kLinkDescIID{80390};
constexpr IID kPrintSettingsDescIID{80391};
constexpr IID kVeluPreflightIID{80392};
constexpr IID kVeluPackageIID{80393};
constexpr IID kPreflightDataIID{80394};
constexpr IID kPackageDataIID{80395};
constexpr IID kVeluPreflightBookDataIID{80398};
constexpr IID kVeluBookPreflightIID{80399};
constexpr IID kPackageBookDataIID{80400};
constexpr IID kVeluPackageBookIID{80401};
constexpr IID kVeluUtilsIID{80402};
constexpr IID kPreflightSrcDataIID{80403};
// On each book, beside its inventory: whether the inventory lists the book's documents itself
// (IIntData, 0 or 1) rather than through the host's book utility.
constexpr IID kPackageSrcDataIID{80404};

// Classes of the package subsystem: one boss per descriptor and the inventory facades.
constexpr ClassID kICCProfileDescBoss{80388};
constexpr ClassID kInkDescBoss{80389};
constexpr ClassID kPrintSettingsDescBoss{80390};
constexpr ClassID kLinkDescBoss{80391};
constexpr ClassID kVeluPreflightBoss{80392};
constexpr ClassID kVeluPackageBoss{80393};
constexpr ClassID kVeluBookPreflightBoss{80399};
constexpr ClassID kVeluPackageBookBoss{80400};

// The host's interface of a boss's controlling object. This host answers it with the boss's own
// information interface (kBossInfoIID), which stands for the boss.
constexpr IID kControllingBossIID{306};

// CQRUnknown whose QueryInterface also answers kControllingBossIID with the boss itself, as every
// package implementation does.
template <class I>
class PackageUnknown : public CQRUnknown<I> {
 public:
  using CQRUnknown<I>::CQRUnknown;
  IQRUnknown* QueryInterface(IID iid) const override {
    return CQRUnknown<I>::QueryInterface(iid == kControllingBossIID ? kBossInfoIID : iid);
  }
};
