// The command base: the state every command shares.
#include "host/Command.h"

Command::Command(IQRBoss* boss) : CQRUnknown(boss) {}

Command::~Command() = default;

void Command::SetItemList(const UIDList& items) { fItems = items; }

UIDRef Command::GetItemListReference() const {
  if (fItems.IsEmpty()) return UIDRef();
  return fItems.GetRef(0);
}

void Command::SetUpTarget() {
  if (!fTarget) fTarget = fItems.GetDataBase();
}
