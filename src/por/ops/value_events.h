// Between one template and the fourteen value operations that walkers and builders have in common.
#pragma once

#include <tuple>

#include "por/model/kind.h"

namespace Por::Util {

// Implements the value operations of `Interface` by calls of `Derived::OnValue(value)`.
// Not thread-safe: one walk at a time, on the thread that walks.
template <typename Interface, typename Derived>
class ValueEventReceiver : public Interface {
 public:
  void Boolean(bool value) final { Self().OnValue(value); }
  void Byte(Por::Byte value) final { Self().OnValue(value); }
  void SByte(Por::SByte value) final { Self().OnValue(value); }
  void Word(Por::Word value) final { Self().OnValue(value); }
  void SWord(Por::SWord value) final { Self().OnValue(value); }
  void DWord(Por::DWord value) final { Self().OnValue(value); }
  void SDWord(Por::SDWord value) final { Self().OnValue(value); }
  void QWord(Por::QWord value) final { Self().OnValue(value); }
  void SQWord(Por::SQWord value) final { Self().OnValue(value); }
  void Double(double value) final { Self().OnValue(value); }
  void Blob(const Por::Blob& value) final { Self().OnValue(value); }
  void Guid(const Common::Guid& value) final { Self().OnValue(value); }
  void String(const Common::String& value) final { Self().OnValue(value); }
  void Error(const Common::Error& value) final { Self().OnValue(value); }

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }
};

// Calls the value operation of the walker or builder that takes a T.
template <typename Receiver, PlainType T>
void SendValueEvent(Receiver& receiver, const T& value) {
  using R = Receiver;
  constexpr std::tuple kByKind{&R::Nil,    &R::Boolean, &R::Byte,   &R::SByte,  &R::Word,
                               &R::SWord,  &R::DWord,   &R::SDWord, &R::QWord,  &R::SQWord,
                               &R::Double, &R::Blob,    &R::Guid,   &R::String, &R::Error};
  constexpr auto kEvent = std::get<static_cast<std::size_t>(kKindOf<StoredType<T>>)>(kByKind);
  (receiver.*kEvent)(value);
}

// Calls the function with a value-initialised object of the kind's type. False, without a call, for
// a kind that has no such type.
template <typename Function>
bool WithDefaultValue(Kind kind, Function&& function) {
  const auto tryEach = [&]<typename... T>(T... value) {
    return ((kind == kKindOf<T> && (function(value), true)) || ...);
  };
  return tryEach(false, Byte(), SByte(), Word(), SWord(), DWord(), SDWord(), QWord(), SQWord(), 0.0,
                 Blob(), Common::Guid(), Common::String(), Common::Error());
}

}  // namespace Por::Util
