// The host's key and value pair (information lines, file-type lists), and the pair of two strings.
#pragma once

#include <utility>

#include "host/QRString.h"

template <class K, class V>
class KeyValuePair {
 public:
  KeyValuePair() = default;
  KeyValuePair(K key, V value) : fKey(std::move(key)), fValue(std::move(value)) {}

  const K& Key() const { return fKey; }
  const V& Value() const { return fValue; }
  void SetKey(K key) { fKey = std::move(key); }
  void SetValue(V value) { fValue = std::move(value); }

  friend bool operator==(const KeyValuePair&, const KeyValuePair&) = default;

 private:
  K fKey{};
  V fValue{};
};

using QRStringPair = KeyValuePair<QRString, QRString>;
