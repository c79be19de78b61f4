#include "por/typed_json/json_to_unit.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "common/text/base64.h"
#include "json/strict.h"
#include "por/handle/path_utils.h"
#include "por/model/module_error.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"
#include "por/typed_json/error_from_json.h"
#include "por/typed_json/messages.h"

namespace Por::Util {
namespace {

using namespace StrictJson;
using Construction::UnitPtr;

constexpr std::string_view kKindMember = "__tp";
constexpr std::string_view kValueMember = "__vl";
constexpr std::string_view kTraitsMember = "__tr";

// Trees are copied, compared and destroyed by recursion. Below, `level` is that of the unit being
// made, and the root's is 1.
constexpr std::size_t kMaxLevel = 1000;
constexpr std::size_t kRootLevel = 1;

UnitPtr JsonToUnit(const Json::Value& value, std::size_t level);

// A name must be valid UTF-8 to come back from a path or a route as it is.
Title MakeName(const std::string& member) { return Common::ToUtf16String(member); }

// A value that is no container has no elements.
UnitPtr JsonArrayToUnit(const Json::Value& elements, std::size_t level) {
  if (elements.isObject()) throw std::runtime_error("The value of an array must not be an object");
  UnitPtr unit = GetFactory().CreateArray();
  Construction::ArrayValue& array = AccessArray(*unit);
  for (const Json::Value& element : elements) array.PushBack(JsonToUnit(element, level + 1));
  return unit;
}

void StoreAtPath(Construction::Unit& composite, const std::string& path, UnitPtr value) {
  const std::shared_ptr<Construction::Unit> borrowed(std::shared_ptr<void>(), &composite);
  Unit(borrowed).Get(path).Set(std::move(value));
}

UnitPtr JsonMembersToUnit(const Json::Value& object, std::size_t level) {
  UnitPtr unit = GetFactory().CreateComposite();
  for (const std::string& name : MemberNames(object)) {
    const Json::Value& member = Member(object, name);
    if (!name.empty() && IsPathSeparator(name.front())) {
      const std::size_t components = std::ranges::count_if(name, IsPathSeparator);
      StoreAtPath(*unit, name, JsonToUnit(member, level + components));
    } else {
      AddProperty(*unit, MakeName(name), JsonToUnit(member, level + 1), GetFactory());
    }
  }
  return unit;
}

void JsonTraitsToUnit(Construction::Unit& unit, const Json::Value& traits, std::size_t level) {
  for (const std::string& name : MemberNames(traits)) {
    const auto add = [&](const Json::Value& value) {
      AddTrait(unit, MakeName(name), JsonToUnit(value, level + 1), GetFactory());
    };
    if (const Json::Value& member = Member(traits, name); member.isArray()) {
      for (const Json::Value& element : member) add(element);
    } else {
      add(member);
    }
  }
}

UnitPtr JsonToErrorUnit(const Json::Value& document, const Construction::UnitFactory& factory) {
  return factory.CreateError(ErrorFromJson(document));
}

// Apart from the recursive functions, so that its temporaries do not weigh on every level.
[[gnu::noinline]] UnitPtr MakePlainUnit(Kind kind, const Json::Value& value) {
  const Construction::UnitFactory& factory = GetFactory();
  // clang-format off
  switch (kind) {
    case Kind::Boolean: return factory.CreateBoolean(AsBool(value));
    case Kind::Byte:    return factory.CreateByte(static_cast<Byte>(AsUInt(value)));
    case Kind::SByte:   return factory.CreateSByte(static_cast<SByte>(AsInt(value)));
    case Kind::Word:    return factory.CreateWord(static_cast<Word>(AsUInt(value)));
    case Kind::SWord:   return factory.CreateSWord(static_cast<SWord>(AsInt(value)));
    case Kind::DWord:   return factory.CreateDWord(AsUInt(value));
    case Kind::SDWord:  return factory.CreateSDWord(AsInt(value));
    case Kind::QWord:   return factory.CreateQWord(AsUInt64(value));
    case Kind::SQWord:  return factory.CreateSQWord(AsInt64(value));
    case Kind::Double:  return factory.CreateDouble(AsDouble(value));
    case Kind::Blob:    return factory.CreateBlob(DecodeBase64Blob(AsString(value)));
    case Kind::Guid:    return factory.CreateGuid(Common::ParseGuidOrNull(AsCString(value)));
    case Kind::String:  return factory.CreateString(Common::ConvertFromUtf8(AsString(value)));
    case Kind::Error:   return JsonToErrorUnit(value, factory);
    default:            return factory.CreateNil();
  }
  // clang-format on
}

UnitPtr TypedJsonToUnit(const Json::Value& object, std::size_t level) {
  const Json::Value& value = Member(object, kValueMember);
  const std::int32_t index = AsInt(Member(object, kKindMember));
  const bool known = index >= 0 && index <= static_cast<std::int32_t>(Kind::Composite);
  const Kind kind = known ? static_cast<Kind>(index) : Kind::Nil;
  UnitPtr unit = kind == Kind::Array       ? JsonArrayToUnit(value, level)
                 : kind == Kind::Composite ? JsonMembersToUnit(value, level)
                                           : MakePlainUnit(kind, value);
  JsonTraitsToUnit(*unit, Member(object, kTraitsMember), level);
  return unit;
}

UnitPtr JsonObjectToUnit(const Json::Value& object, std::size_t level) {
  const bool typed = HasMember(object, kKindMember) && HasMember(object, kValueMember);
  return typed ? TypedJsonToUnit(object, level) : JsonMembersToUnit(object, level);
}

UnitPtr JsonToUnit(const Json::Value& value, std::size_t level) {
  if (level > kMaxLevel) {
    throw MakeModuleError(kInvalidAccess, Common::FormatMessage(JsonTooDeepKey, kMaxLevel));
  }
  // clang-format off
  switch (value.type()) {
    case Json::booleanValue: return MakePlainUnit(Kind::Boolean, value);
    case Json::intValue:     return MakePlainUnit(Kind::SQWord, value);
    case Json::uintValue:    return MakePlainUnit(Kind::QWord, value);
    case Json::realValue:    return MakePlainUnit(Kind::Double, value);
    case Json::stringValue:  return MakeStringUnit(AsString(value), GetFactory());
    case Json::arrayValue:   return JsonArrayToUnit(value, level);
    case Json::objectValue:  return JsonObjectToUnit(value, level);
    default:                 return GetFactory().CreateNil();
  }
  // clang-format on
}

}  // namespace

Unit ConvertJsonToUnit(const Json::Value& value) { return JsonToUnit(value); }

Unit JsonToUnit(const Json::Value& value) { return Unit(JsonToUnit(value, kRootLevel)); }

Unit JsonObjectToUnit(const Json::Value& object) {
  return Unit(JsonObjectToUnit(object, kRootLevel));
}

Unit TypedJsonToUnit(const Json::Value& object) {
  return Unit(TypedJsonToUnit(object, kRootLevel));
}

Unit JsonMembersToUnit(const Json::Value& object) {
  return Unit(JsonMembersToUnit(object, kRootLevel));
}

Unit JsonArrayToUnit(const Json::Value& elements) {
  return Unit(JsonArrayToUnit(elements, kRootLevel));
}

void JsonTraitsToUnit(Unit target, const Json::Value& traits) {
  JsonTraitsToUnit(target.GetUnit(), traits, kRootLevel);
}

Unit JsonToErrorUnit(const Json::Value& document) {
  return Unit(JsonToErrorUnit(document, GetFactory()));
}

Blob DecodeBase64Blob(std::string_view text) {
  auto bytes = Common::DecodeBase64WithTable(text, Common::kBase64Standard, true);
  if (!bytes) throw MakeModuleError(kInvalidAccess, JsonBlobInvalidKey);
  return *std::move(bytes);
}

}  // namespace Por::Util
