/*
 * Turns plain values into text, with one ToText overload for each group of types. TryValueToString
 * visits the unit and lets overload resolution choose; CompositeToStringMap applies it to each
 * property.
 */
#include "por/ops/value_text.h"

#include <charconv>
#include <iterator>
#include <string>

#include "common/text/wide_forms.h"
#include "por/model/cast.h"

namespace Por::Util {
namespace {

// Small types are printed as numbers too: a byte of 65 gives "65", not "A".
Common::String ToText(std::integral auto number) {
  return Common::WidenToString(std::to_string(number));
}

// As "%.16g" prints it, whatever the locale.
Common::String ToText(double number) {
  // The longest result has 23 characters: a sign, 16 digits, a point and an exponent such as
  // "e-308".
  char text[32];
  char* end = std::to_chars(text, std::end(text), number, std::chars_format::general, 16).ptr;
  return {text, end};
}

Common::String ToText(const Blob& bytes) {
  return Common::ToUtf16String(std::string(bytes.begin(), bytes.end()));
}

Common::String ToText(const Common::Guid& guid) { return Common::GuidToWideString(guid); }

Common::String ToText(const Common::String& text) { return text; }

Common::String ToText(const Common::Error& error) {
  // Unsigned, so a code with its top bit set does not come out negative.
  return ToText(static_cast<std::uint32_t>(error.GetCode())) + u": " + error.GetText();
}

}  // namespace

bool TryValueToString(const View::Unit& unit, Common::String& out) {
  return Visit(unit, [&out]<typename Value>(const Value& value) {
    // Decided at compile time, as there is no ToText for nil, arrays or composites.
    if constexpr (PlainValue<Value>) out = ToText(value.Get());
    return PlainValue<Value>;
  });
}

void CompositeToStringMap(const View::Unit& unit, std::map<Common::String, Common::String>& out) {
  const View::CompositeValue* composite = AsComposite(unit);
  if (composite == nullptr) return;
  ForEach(*composite, [&out](const View::Property& property) {
    if (Common::String text; TryValueToString(property.GetValue(), text)) {
      // Overwrites an entry of the same name; other entries already in the map stay.
      out[property.GetName().ToString()] = std::move(text);
    }
  });
}

}  // namespace Por::Util
