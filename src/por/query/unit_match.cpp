#include "por/query/unit_match.h"

#include <algorithm>
#include <functional>

#include "common/text/strings.h"
#include "por/errors.h"
#include "por/handle/data_accessor.h"
#include "por/model/cast.h"
#include "por/model/module_error.h"
#include "por/ops/arrays.h"
#include "por/ops/compare.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"
#include "por/query/messages.h"

namespace Por {
namespace {

using Common::LineTag;
using Common::String;
using Operand = const View::Unit&;
using Source = const View::Unit&;

template <typename Container, typename Predicate>
bool AnyOf(const Container& container, Predicate predicate) {
  bool found = false;
  ForEach(container, [&](const auto& item) { return found = predicate(item); });
  return found;
}

template <typename Container, typename Predicate>
bool AllOf(const Container& container, Predicate predicate) {
  return !AnyOf(container, std::not_fn(predicate));
}

const String& RequireText(Operand operand, LineTag where = LineTag::Here()) {
  const auto* text = AsValue<String>(operand);
  if (text == nullptr) throw MakeModuleError(kBadPattern, BadPatternArgumentKey, where);
  return text->Get();
}

// Traits count after the value, so a value equal to the bound but with a trait is greater.
template <typename Relation>
bool MatchOrder(Source source, Operand operand) {
  return Util::HaveSameValueType(source, operand) &&
         Relation()(Util::CompareUnits(source, operand), 0);
}

bool ValidateBetweenPattern(Source source, Operand operand) {
  const ConstDataAccessor range(&operand);
  const View::Unit& from = range["From"].GetUnit();
  const View::Unit& to = range["To"].GetUnit();
  if (!Util::HaveSameValueType(from, to)) throw MakeModuleError(kBadPattern, BadRangeKey);
  return MatchOrder<std::greater_equal<>>(source, from) &&
         MatchOrder<std::less_equal<>>(source, to);
}

bool ValidateLikePattern(Source source, Operand operand) {
  const auto isLike = [&wildcard = RequireText(operand)](const View::Unit& unit) {
    const auto* text = AsValue<String>(unit);
    return text != nullptr && Common::MatchWildcard(text->Get(), wildcard, u'%', u'_');
  };
  return Util::IsSearchable(source) ? AnyOf(AccessArray(source), isLike) : isLike(source);
}

bool DirectRelativePattern(Source source, Operand operand) {
  const String& prefix = RequireText(operand);
  const auto* text = AsValue<String>(source);
  return text != nullptr && text->Get().starts_with(prefix);
}

bool HasIntersectionPattern(Source source, Operand operand) {
  if (!Util::IsArray(source) || !Util::IsArray(operand))
    throw MakeModuleError(kBadPattern, BadPatternArgumentKey);
  return AnyOf(AccessArray(source),
               [&](const View::Unit& element) { return IsValueInArray(operand, element); });
}

struct Pattern {
  std::string_view name;
  PatternHandler handler;
};

constexpr Pattern kPatterns[] = {
    {"Is", MatchIs},
    {"AnyValue", MatchAnyValue},
    {"EqualValue", MatchEqualValue},
    {"Not", MatchNot},
    {"Or", MatchOr},
    {"Less", MatchLess},
    {"LessEqual", MatchLessEqual},
    {"Greater", MatchGreater},
    {"GreaterEqual", MatchGreaterEqual},
    {"Between", ValidateBetweenPattern},
    {"In", MatchIn},
    {"ValueIn", MatchValueIn},
    {"IncludedInArray", MatchIncludedInArray},
    {"ValueIncludedInArray", MatchValueIncludedInArray},
    {"HasIntersection", HasIntersectionPattern},
    {"Like", ValidateLikePattern},
    {"DirectRelative", DirectRelativePattern},
    {"Source", MatchSource},
    {"PrimaryKey", MatchPrimaryKey},
    {"ForeignKey", MatchForeignKey},
};

}  // namespace

bool MatchAnyValue(const View::Unit&, const View::Unit&) { return true; }

bool MatchEqualValue(const View::Unit& source, const View::Unit& operand) {
  return Util::AreValuesEqual(source, operand);
}

bool MatchLess(const View::Unit& source, const View::Unit& operand) {
  return MatchOrder<std::less<>>(source, operand);
}

bool MatchLessEqual(const View::Unit& source, const View::Unit& operand) {
  return MatchOrder<std::less_equal<>>(source, operand);
}

bool MatchGreater(const View::Unit& source, const View::Unit& operand) {
  return MatchOrder<std::greater<>>(source, operand);
}

bool MatchGreaterEqual(const View::Unit& source, const View::Unit& operand) {
  return MatchOrder<std::greater_equal<>>(source, operand);
}

bool MatchIncludedInArray(const View::Unit& source, const View::Unit& operand) {
  return IsUnitInArray(source, operand);
}

bool MatchValueIncludedInArray(const View::Unit& source, const View::Unit& operand) {
  return IsValueInArray(source, operand);
}

bool MatchIn(const View::Unit& source, const View::Unit& operand) {
  return IsUnitInArray(operand, source);
}

bool MatchValueIn(const View::Unit& source, const View::Unit& operand) {
  return IsValueInArray(operand, source);
}

bool MatchIs(const View::Unit& source, const View::Unit& operand) {
  return Util::HasTraitWithValue(source, "Is", operand);
}

bool MatchNot(const View::Unit& source, const View::Unit& operand) {
  return !MatchPattern(source, operand);
}

bool MatchOr(const View::Unit& source, const View::Unit& operand) {
  return GetArraySize(operand) == 0 || AnyOf(AccessArray(operand), [&](const View::Unit& choice) {
           return MatchPattern(source, choice);
         });
}

bool MatchSource(const View::Unit& source, const View::Unit& operand) {
  return Util::HasTrait(operand, "AnyValue") ? Util::HasTrait(source, "Source")
                                             : Util::HasTraitWithValue(source, "Source", operand);
}

bool MatchPrimaryKey(const View::Unit& source, const View::Unit& operand) {
  return Util::HasTraitWithValue(source, "PrimaryKey", operand);
}

bool MatchForeignKey(const View::Unit& source, const View::Unit& operand) {
  return Util::HasTraitWithValue(source, "ForeignKey", operand);
}

bool MatchPattern(const View::Unit& source, const View::Unit& pattern) {
  const Kind kind = Util::GetValueTypeIndex(pattern);
  if (kind != Kind::Composite && !Util::HasTraits(pattern)) {
    return kind == Kind::Nil || Util::AreValuesEqual(source, pattern);
  }
  const auto holds = [&source](const View::Trait& condition) {
    return GetPatternByName(condition.GetName())(source, condition.GetValue());
  };
  const auto matches = [&source](const View::Property& wanted) {
    const View::Property* found = Util::FindPropertyValue(source, wanted.GetName());
    return found != nullptr && MatchPattern(found->GetValue(), wanted.GetValue());
  };
  return Util::GetValueTypeIndex(source) == kind && AllOf(pattern.GetTraits(), holds) &&
         (kind != Kind::Composite || AllOf(AccessComposite(pattern), matches));
}

PatternHandler GetPatternByName(const Title& name) {
  const Pattern* found =
      std::ranges::find(kPatterns, std::string_view(name.GetText()), &Pattern::name);
  if (found == std::end(kPatterns))
    throw MakeModuleError(kBadPattern, FormatMessage(NoSuchPatternKey, name.GetText()));
  return found->handler;
}

}  // namespace Por
