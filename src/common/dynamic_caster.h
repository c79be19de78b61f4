#pragma once

#include <functional>
#include <map>
#include <string>
#include <typeinfo>

namespace Common {

// An object that hands out its interfaces by name, which works across library boundaries.
// Cast may be called on any thread on which the object itself may be used.
class DynamicCaster {
 public:
  virtual ~DynamicCaster() = default;

  // `typeName` is the mangled name of a pointer to the interface, such as
  // "PN4Http18ServerModelBuilderE". Null when the object does not offer it, or the name is null.
  virtual void* Cast(const char* typeName) = 0;
};

// The object's interface of that type, or null.
template <typename Interface>
Interface* DynamicCast(DynamicCaster& object) {
  return static_cast<Interface*>(object.Cast(typeid(Interface*).name()));
}

// Answers Cast from the interfaces that derived classes register in their constructors.
// Interfaces are registered only during construction, so Cast is safe on any thread after it.
class DynamicCasterImpl : public virtual DynamicCaster {
 public:
  // A copy would hand out the interfaces of the original.
  DynamicCasterImpl(const DynamicCasterImpl&) = delete;
  DynamicCasterImpl& operator=(const DynamicCasterImpl&) = delete;

  void* Cast(const char* typeName) override;

 protected:
  DynamicCasterImpl() = default;

  template <typename Interface>
  void RegisterInterface(std::type_identity_t<Interface>* object) {
    interfaces_[typeid(Interface*).name()] = object;
  }

 private:
  std::map<std::string, void*, std::less<>> interfaces_;
};

}  // namespace Common
