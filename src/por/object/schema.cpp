#include "por/object/schema.h"

#include "por/object/dynamic_types.h"
#include "por/object/plain_object.h"

namespace Por {
namespace {

void DescribeField(const Field& field, const Util::UnitBuilderRef& builder) {
  builder.Property(field.name);
  std::visit(Overloaded{[&](Kind kind) { builder.DefaultOf(kind); },
                        [&](Util::BuilderFunction describe) { describe(builder); },
                        [&](UnitMaker make) { builder.Unit(*make(builder.GetFactory())); }},
             field.initial);
  builder.Trait(kNilMarker).Nil().End();
  for (const FieldTrait& trait : field.traits) {
    if (trait.name == nullptr) continue;
    builder.Trait(trait.name);
    (trait.text != nullptr ? builder.String(trait.text) : builder.Nil()).End();
  }
  builder.End();
}

}  // namespace

Util::UnitBuilderRef Util::BuildAnyValueDefault(UnitBuilderRef builder) { return builder.Nil(); }

ClassSchema::ClassSchema(const ClassFunctions& functions, const char16_t* typeName,
                         std::initializer_list<Field> fields,
                         std::initializer_list<const char16_t*> furtherTypeNames)
    : describeBase_(functions.describeBase),
      typeNames_{typeName},
      fields_(fields),
      prototype_(functions.makePrototype) {
  typeNames_.insert(typeNames_.end(), furtherTypeNames.begin(), furtherTypeNames.end());
  RegisterDynamicType(GetTypeName(), functions.describe);
}

ClassSchema::~ClassSchema() = default;

Util::UnitBuilderRef ClassSchema::Describe(Util::UnitBuilderRef builder) const {
  if (describeBase_ != nullptr) describeBase_(builder);
  for (const Common::String& typeName : typeNames_) builder.Trait("Is").String(typeName).End();
  for (const Field& field : fields_) DescribeField(field, builder);
  return builder;
}

}  // namespace Por
