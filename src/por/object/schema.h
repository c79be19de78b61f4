// The table of fields from which a data class builds its default unit. All texts are literals.
#pragma once

#include <array>
#include <initializer_list>
#include <variant>
#include <vector>

#include "por/builder/unit_builder.h"
#include "por/model/static_instance.h"

namespace Por {

// A trait of a field's value: a string or, without a text, a flag.
struct FieldTrait {
  const char* name = nullptr;
  const char16_t* text = nullptr;
};

inline constexpr FieldTrait kPrimaryKey{"PrimaryKey"};
inline constexpr FieldTrait kForeignKey{"ForeignKey"};
inline constexpr FieldTrait kInSeconds{"Measure", u"seconds"};
inline constexpr FieldTrait kInBytes{"Measure", u"byte"};

// Makes the default of a field that holds a serialised value.
using UnitMaker = Construction::UnitPtr (*)(const Construction::UnitFactory& factory);

struct Field {
  const char* name;
  // What the field starts as: the empty value of a kind, kUntyped, Nested<Class> or a made unit.
  std::variant<Kind, Util::BuilderFunction, UnitMaker> initial;
  std::array<FieldTrait, 2> traits{};
};

namespace Util {

// Gives the builder a nil value, which a value of any kind may replace.
UnitBuilderRef BuildAnyValueDefault(UnitBuilderRef builder);

}  // namespace Util

inline constexpr Util::BuilderFunction kUntyped = Util::BuildAnyValueDefault;

template <typename Class>
Util::UnitBuilderRef Nested(Util::UnitBuilderRef builder) {
  return Class::BuildDefaultUnit(builder.Composite());
}

// What one data class adds to its base. Read-only, and so thread-safe, once made.
class ClassSchema : Common::NonCopyable {
 public:
  // Writes the base's description, then the "Is" traits and the fields, into an open composite.
  Util::UnitBuilderRef Describe(Util::UnitBuilderRef builder) const;

  const Common::String& GetTypeName() const { return typeNames_.front(); }
  const View::Unit& GetPrototype() const { return *prototype_.Get(); }

 protected:
  struct ClassFunctions {
    Util::BuilderFunction describeBase;  // Null when the base is no data class.
    Util::BuilderFunction describe;
    Construction::UnitPtr (*makePrototype)();
  };

  // Registers the type.
  ClassSchema(const ClassFunctions& functions, const char16_t* typeName,
              std::initializer_list<Field> fields,
              std::initializer_list<const char16_t*> furtherTypeNames);
  ~ClassSchema();

 private:
  Util::BuilderFunction describeBase_;
  std::vector<Common::String> typeNames_;
  std::vector<Field> fields_;
  mutable Util::StaticInstance<Construction::Unit> prototype_;
};

}  // namespace Por
