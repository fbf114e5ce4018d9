// Interfaces of the kernel tests, shared with the test plug-in library.
#pragma once

#include "host/IQRUnknown.h"

// Test IDs lie from 9070000 up, away from the host areas' and the plug-in's numbers.
namespace kerneltest {

class ITestValue : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{9070001};
  virtual int32 GetValue() const = 0;
  virtual void SetValue(int32 v) = 0;
};

class ITestTwice : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{9070002};
  // Twice the value of the boss's ITestValue, reached through the boss.
  virtual int32 Twice() const = 0;
};

class ITestTag : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{9070003};
  virtual int32 Tag() const = 0;
};

}  // namespace kerneltest
