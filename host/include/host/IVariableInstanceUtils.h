// Text-variable instances in text, on the utilities boss.
#pragma once

#include <vector>

#include "host/IQRUnknown.h"

class ITextModel;

class QUILL_HOST_API IVariableInstanceUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{500};
  // The text indexes of the variable instances in [start, end) of the text model, in text order;
  // answers their count. Each index holds an owned item (IOwnedItemStrand) of kVariableInstanceBoss.
  virtual int32 CollectVariableInstances(const ITextModel* model, int32 start, int32 end,
                                         std::vector<int32>* indexes) const = 0;
};
constexpr IID kVariableInstanceUtilsIID = IVariableInstanceUtils::kDefaultIID;
