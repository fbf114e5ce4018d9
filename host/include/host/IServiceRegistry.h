// Service providers and the session's registry of them, by service ID in registration order.
#pragma once

#include <vector>

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"

// How a provider may be called from threads other than the main one.
enum class ThreadingPolicy : int32 { kMainThreadOnly = 0, kSessionThread = 1, kAnyThread = 2 };

class QUILL_HOST_API IZorpServiceProvider : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{289};
  virtual void GetName(QRString* name) = 0;
  virtual ServiceID GetServiceID(ServiceID* out) = 0;
  virtual bool IsDefaultServiceProvider() = 0;
  virtual int32 GetInstantiationPolicy() = 0;
  virtual bool HasMultipleIDs() const = 0;
  virtual void GetServiceIDs(std::vector<ServiceID>& ids) = 0;
  virtual ThreadingPolicy GetThreadingPolicy() const = 0;
  virtual ~IZorpServiceProvider() = default;
};

// The base of service declarations: one service ID per provider.
class QUILL_HOST_API CServiceProvider : public CQRUnknown<IZorpServiceProvider> {
 public:
  using CQRUnknown::CQRUnknown;
  bool IsDefaultServiceProvider() override { return false; }
  int32 GetInstantiationPolicy() override { return 0; }
  bool HasMultipleIDs() const override { return false; }
  void GetServiceIDs(std::vector<ServiceID>& ids) override {
    ServiceID id;
    GetServiceID(&id);
    ids.push_back(id);
  }
  ThreadingPolicy GetThreadingPolicy() const override { return ThreadingPolicy::kMainThreadOnly; }
};

class QUILL_HOST_API IServiceRegistry : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{288};
  virtual int32 GetServiceProviderCount(ServiceID service) const = 0;
  // The boss of the Nth provider of `service`, in registration order, queried for `iid`; nil past the end.
  virtual IQRUnknown* QueryNthServiceProvider(ServiceID service, int32 n, IID iid) const = 0;
  // The provider boss of class `cls` among the providers of `service`.
  virtual IQRUnknown* QueryServiceProviderByClassID(ServiceID service, ClassID cls, IID iid) const = 0;
  // The first (default) provider of `service`.
  virtual IQRUnknown* QueryDefaultServiceProvider(ServiceID service, IID iid) const = 0;
};
constexpr IID kServiceRegistryIID = IServiceRegistry::kDefaultIID;

class QUILL_HOST_API IStartupShutdownService : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{264};
  virtual void Startup() = 0;
  virtual void Shutdown() = 0;
};
constexpr ServiceID kStartupShutdownService{263};
