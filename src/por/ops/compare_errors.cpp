#include <algorithm>
#include <compare>
#include <cstring>
#include <string_view>
#include <vector>

#include "por/ops/compare.h"

namespace Por::Util {
namespace {

using Common::Error;
using Order = std::strong_ordering;

// By length, then as little-endian bytes.
Order CompareWideTexts(Common::StringView left, Common::StringView right) {
  if (left.size() != right.size()) return left.size() <=> right.size();
  const auto lowByteFirst = [](char16_t unit) { return (unit & 0xFF) << 8 | unit >> 8; };
  const auto [a, b] = std::ranges::mismatch(left, right);
  return a == left.end() ? Order::equal : lowByteFirst(*a) <=> lowByteFirst(*b);
}

// For two pointers of which at least one is null.
Order NullFirst(const void* left, const void* right) {
  return (left != nullptr) <=> (right != nullptr);
}

Order CompareField(std::string_view name, const Error& left, const Error& right) {
  if (const char16_t *a = left.GetWideString(name), *b = right.GetWideString(name); a || b) {
    return a && b ? CompareWideTexts(a, b) : NullFirst(a, b);
  }
  if (const char *a = left.GetString(name), *b = right.GetString(name); a || b) {
    return a && b ? std::strcmp(a, b) <=> 0 : NullFirst(a, b);
  }
  // The larger number orders first.
  return right.GetNumber(name) <=> left.GetNumber(name);
}

std::vector<std::string_view> ComparedFieldNames(const Error& error) {
  std::vector<std::string_view> names = error.ListFieldNames();
  if (!names.empty() && names.back() == Common::kModuleField) names.pop_back();
  return names;
}

Order CompareFields(const Error& left, const Error& right) {
  if (const char *a = left.GetFieldNames(), *b = right.GetFieldNames(); !a || !b) {
    return NullFirst(a, b);
  }
  const auto lefts = ComparedFieldNames(left);
  const auto rights = ComparedFieldNames(right);
  return std::lexicographical_compare_three_way(
      lefts.begin(), lefts.end(), rights.begin(), rights.end(),
      [&](std::string_view a, std::string_view b) {
        return a != b ? a <=> b : CompareField(a, left, right);
      });
}

}  // namespace

int CompareErrors(const Error& left, const Error& right) {
  // Any code outweighs all fields, and the fields of a cause outweigh those of its effect.
  Order fields = Order::equal;
  for (Error a = left, b = right;; a = a.GetCause(), b = b.GetCause()) {
    if (a.GetCode() != b.GetCode()) return a.GetCode() < b.GetCode() ? -1 : 1;
    if (a.IsSuccess()) return std::is_gt(fields) - std::is_lt(fields);
    if (const Order order = CompareFields(a, b); std::is_neq(order)) fields = order;
  }
}

}  // namespace Por::Util
