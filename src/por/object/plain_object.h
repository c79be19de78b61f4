// The base of the data classes. data_class.h shows how to write one.
#pragma once

#include <memory>
#include <type_traits>

#include "por/handle/data_accessor.h"
#include "por/object/error_handler.h"

namespace Serialization {

// Marks a type that is serialised as its unit.
class CategoryHolder {};

}  // namespace Serialization

namespace Por {

// Carried by the value of a field that has been neither written nor read.
inline constexpr Title kNilMarker = "Nil";

// Does nothing when the composite has no such property. Throws kTypeMismatch for another kind.
void ClearNilMarker(Construction::Unit& composite, const Title& name);

namespace Util {

// Stores a copy of the value, or for null an empty composite, as a property. It inherits the traits
// of the one that it replaces, but for "IsEmpty" and "ptr_mark".
void ReplaceProperty(const View::Unit* value, Construction::Unit& composite, const Title& name,
                     const Construction::UnitFactory& factory);

}  // namespace Util

class PlainObject : Common::NonCopyable {
 public:
  virtual ~PlainObject() = default;
  // A deep copy of the object's unit.
  virtual Construction::UnitPtr CloneUnit() const = 0;
  // The unit of a new object of the class, shared and alive until the module is unloaded.
  virtual const View::Unit& DefaultValue() const = 0;
};

// A typed view of one composite, the branch, inside a shared tree. Copies and nested objects share
// the tree and keep it alive; all of them together belong to one thread at a time, since even a
// getter changes the tree.
class BaseObject : public PlainObject, public ::Serialization::CategoryHolder {
 public:
  using DefaultValueProvider = const View::Unit& (*)();

  // What an object is bound to. The factory and the handler are borrowed; without a handler, a
  // failed read throws.
  class Context {
   public:
    // Adopts the unit.
    Context(Construction::UnitPtr unit, const Construction::UnitFactory& factory,
            ErrorHandler* handler = nullptr);
    // Copies the unit.
    Context(const View::Unit& unit, const Construction::UnitFactory& factory,
            ErrorHandler* handler = nullptr);
    // Shares the tree.
    Context(std::shared_ptr<Construction::Unit> root, Construction::Unit* branch,
            const Construction::UnitFactory& factory, ErrorHandler* handler = nullptr);

   private:
    friend class BaseObject;
    Context() = default;

    std::shared_ptr<Construction::Unit> root_;
    Construction::Unit* branch_ = nullptr;
    const Construction::UnitFactory* factory_ = nullptr;
    ErrorHandler* handler_ = nullptr;
  };

  // Until it is assigned to, whatever needs the tree or the factory throws kInvalidAccess.
  BaseObject();
  explicit BaseObject(const Context& context);
  BaseObject(const BaseObject& other);
  BaseObject& operator=(const BaseObject& other);
  ~BaseObject() override;

  const Construction::UnitFactory& Factory() const;
  Construction::Unit& Branch() const;
  const std::shared_ptr<Construction::Unit>& Root() const;
  ErrorHandler& Handler() const;
  // The live branch; keeps the tree alive.
  std::shared_ptr<Construction::Unit> GetBranchPtr() const;

  Construction::UnitPtr CloneUnit() const override;
  // Asks the provider; throws kInvalidAccess when there is none.
  const View::Unit& DefaultValue() const override;
  void SetDefaultValueProvider(DefaultValueProvider provider) { provider_ = provider; }

  // True for a unit that exists and has no kNilMarker.
  static bool HasValue(const ConstDataAccessor& field);

 protected:
  // What the accessors of a data class are made of. All but HasField first remove the field's
  // kNilMarker. A getter reports to the handler and, if that returns, gives an empty value.

  bool HasField(const Title& name) const;

  template <PlainType T>
  T GetField(const Title& name) const {
    const View::Unit* unit = FindField(name, kKindOf<StoredType<T>>);
    return unit != nullptr ? Util::GetValue<T>(*unit) : T();
  }

  // A data object that shares this tree; the empty value is a new object with a tree of its own.
  template <typename Child>
  Child GetChild(const Title& name) const {
    Construction::Unit* unit = FindField(name);
    return unit != nullptr ? Child(Context(Root(), unit, Factory(), &Handler())) : Child(Factory());
  }

  // What `convert` makes of the field's unit. An error that it throws goes to the handler.
  template <typename Convert, typename Result = std::invoke_result_t<Convert&, const View::Unit&>>
  Result GetConverted(const Title& name, Convert convert) const {
    const View::Unit* unit = FindField(name);
    try {
      if (unit != nullptr) return convert(*unit);
    } catch (const Common::Error& error) {
      Handler().PropertyProcessingError(name, error);
    }
    return Result();
  }

  // A string field as UTF-8. It goes through the serializer, so another kind is a processing error.
  std::string GetText(const Title& name) const;
  void SetText(const Title& name, const std::string& text);

  // A deep copy.
  std::shared_ptr<Construction::Unit> GetUntyped(const Title& name) const;

  // In place, so that the traits stay. Another kind throws kTypeMismatch past the handler.
  template <PlainType T>
  void SetField(const Title& name, const T& value) {
    if (Construction::Unit* unit = TouchField(name)) {
      Util::SetValue(*unit, value);
    } else {
      PutField(name, Factory().Create(value));
    }
  }

  // These two destroy the former value: an object that GetChild gave for it must not be used again.

  // A deep copy; no trait of the former value stays.
  void SetChild(const Title& name, const PlainObject& child);
  // By Util::ReplaceProperty.
  void SetUntyped(const Title& name, const View::Unit* value);

 private:
  // All three are null for a missing field, which the last two report, as the last another kind.
  Construction::Unit* TouchField(const Title& name) const;
  Construction::Unit* FindField(const Title& name) const;
  Construction::Unit* FindField(const Title& name, Kind expected) const;
  void PutField(const Title& name, Construction::UnitPtr value);

  Context context_;
  DefaultValueProvider provider_ = nullptr;
};

}  // namespace Por
