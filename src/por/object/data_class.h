// How to write a data class: a typed view of a composite, without data members of its own.
//
//   class Activity : public Por::DataClass<Activity> {
//    public:
//     using DataClass::DataClass;
//     static const Schema kSchema;
//
//     Common::Guid GetID() const { return GetField<Common::Guid>("ID"); }
//     bool HasID() const { return HasField("ID"); }
//     ActivityDetails GetDetails() const { return GetChild<ActivityDetails>("Details"); }
//   };
//
// and in its source file:
//
//   const Activity::Schema Activity::kSchema{u"Duv::History::Plain::Activity", {
//       {"ID", Kind::Guid, {Por::kPrimaryKey}},
//       {"Details", Por::Nested<ActivityDetails>},
//       {"Owner", MakeDefaultUser},
//       {"Result", Por::kUntyped},
//   }};
//
// A derived class names its base, `Por::DataClass<CumulativeActivity, Activity>`, and lists only
// its own fields. The schemas are made and registered at load time, in no particular order, so no
// static initialiser may make a data object.
#pragma once

#include <concepts>
#include <initializer_list>

#include "por/object/dynamic_types.h"
#include "por/object/plain_object.h"
#include "por/object/schema.h"

namespace Por {

// An object follows the rule of the unit it is bound to; its schema is read-only, and so thread-
// safe, once made.
template <typename Self, typename Base = BaseObject>
class DataClass : public Base {
 public:
  class Schema : public ClassSchema {
   public:
    // `alsoIs` names further types that the class's units claim to be of.
    explicit Schema(const char16_t* typeName, std::initializer_list<Field> fields = {},
                    std::initializer_list<const char16_t*> alsoIs = {})
        : ClassSchema({DescribeBase(), BuildDefaultUnit, MakePrototype}, typeName, fields, alsoIs) {
    }
  };

  // Bound to nothing until it is assigned to.
  DataClass() { this->SetDefaultValueProvider(GetPrototype); }
  explicit DataClass(const BaseObject::Context& context) : Base(context) {
    this->SetDefaultValueProvider(GetPrototype);
  }
  // With a default unit of its own, in which no field is set.
  explicit DataClass(const Construction::UnitFactory& factory, ErrorHandler* handler = nullptr)
      : DataClass(
            BaseObject::Context(BuildComposite(BuildDefaultUnit, factory), factory, handler)) {}

  static const Common::String& GetTypeName() { return GetSchema().GetTypeName(); }
  static Util::UnitBuilderRef BuildDefaultUnit(Util::UnitBuilderRef builder) {
    return GetSchema().Describe(std::move(builder));
  }
  static const View::Unit& GetPrototype() { return GetSchema().GetPrototype(); }
  const View::Unit& DefaultValue() const override { return GetPrototype(); }

 private:
  // The type refuses a class that merely inherits kSchema.
  static const Schema& GetSchema() { return Self::kSchema; }

  static Construction::UnitPtr MakePrototype() {
    return BuildComposite(BuildDefaultUnit, GetInMemoryUnitFactory());
  }

  static constexpr Util::BuilderFunction DescribeBase() {
    if constexpr (std::same_as<Base, BaseObject>) {
      return nullptr;
    } else {
      return Base::BuildDefaultUnit;
    }
  }
};

}  // namespace Por
