// A user-interface event of the host, as the event dispatcher hands it to event watchers.
#pragma once

#include "host/Types.h"

// One bit per kind of event; watchers register for a mask of them.
using EventMask = uint32;

enum class HostEventType : uint32 {
  kMouseDown = 0x2,
  kMouseUp = 0x4,
  kKeyDown = 0x8,
  kKeyUp = 0x10,
  kMouseMove = 0x20,
  kScroll = 0x40,
  kCommandKey = 0x80,
  // The application or one of its windows became active again.
  kActivate = 0x800000,
};

constexpr EventMask kAllEventsMask = 0xFFFFFFFEu;
// Presses that interrupt long drawings.
constexpr EventMask kUserInputMask =
    EventMask(HostEventType::kMouseDown) | EventMask(HostEventType::kKeyDown) | EventMask(HostEventType::kCommandKey);

class QUILL_HOST_API HostEvent {
 public:
  HostEvent() = default;
  explicit HostEvent(HostEventType type, int64 timeMs = 0, char32_t key = 0, uint32 modifiers = 0)
      : fType(type), fTimeMs(timeMs), fKey(key), fModifiers(modifiers) {}

  HostEventType GetType() const { return fType; }
  EventMask GetMask() const { return EventMask(fType); }
  // Host clock, milliseconds.
  int64 GetTime() const { return fTimeMs; }
  char32_t GetKey() const { return fKey; }
  uint32 GetModifiers() const { return fModifiers; }

 private:
  HostEventType fType = HostEventType::kActivate;
  int64 fTimeMs = 0;
  char32_t fKey = 0;
  uint32 fModifiers = 0;
};
