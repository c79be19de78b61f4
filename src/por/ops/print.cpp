/*
 * Prints a unit tree depth first by recursion. Print writes one unit's label, kind and value, then
 * lets a Printer two blanks deeper write the unit's traits and, after them, its elements or
 * properties. The Printers share one stream and differ in indentation and line mode, so the order
 * of calls is the order of the output. PrintItemsOf decides through HoldsSecret whether a
 * property's value is masked, and hands that down as a flag.
 */
#include "por/ops/print.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "common/text/numbers.h"
#include "common/text/strings.h"
#include "por/model/cast.h"
#include "por/ops/value_text.h"

namespace Por::Util {
namespace {

// Dumps end up in errors, which are logged and sent to clients.
constexpr Title kSecretProperties[] = {"Password", "AgentSecret", "ZmqPrivateKey"};

// By kind.
// clang-format off
constexpr std::string_view kKindTexts[] = {
    " (NIL)", " (b) = ",
    " (h) = ", " (a) = ", " (t) = ", " (s) = ", " (j) = ", " (i) = ", " (y) = ", " (x) = ",
    " (d) = ", " (Blob) Size = ", " (Common::Guid) = ", " (Common::String) = ", " (Common::Error)",
    " (Array)", " (Composite)", ""};
// clang-format on
static_assert(std::size(kKindTexts) == static_cast<std::size_t>(Kind::None) + 1);

// The round trip replaces what is not valid UTF-8.
std::string NameText(const Title& name) { return Common::ConvertToUtf8(name.ToString()); }

// An empty string does not count as a secret, so the dump still tells a value that is not set from
// one that is hidden.
bool HoldsSecret(const View::Property& property) {
  if (std::ranges::count(kSecretProperties, property.GetName()) == 0) return false;
  const auto* text = AsValue<Common::String>(property.GetValue());
  return text != nullptr && !text->Get().empty();
}

// Prints at one depth of the tree.
class Printer {
 public:
  Printer(std::ostream& out, std::string indentation, bool lineBreaks)
      : out_(out), indentation_(std::move(indentation)), lineBreaks_(lineBreaks) {}

  void Print(std::string_view label, const View::Unit& unit, bool secret = false) const {
    // The kind is the index into kKindTexts, so the order of that table has to follow the
    // enumeration.
    out_ << indentation_ << label << kKindTexts[static_cast<std::size_t>(GetValueTypeIndex(unit))];
    PrintValue(unit, secret);
    const Printer inner = Deeper();
    ForEach(unit.GetTraits(), [&inner](const View::Trait& trait) { inner.PrintTrait(trait); });
    // Called on the deeper Printer, because PrintItemsOf prints the items at its own indentation.
    inner.PrintItemsOf(unit);
  }

 private:
  Printer Deeper() const { return {out_, indentation_ + "  ", lineBreaks_}; }

  // Without line breaks nothing is written here, and the indentation of the next unit is what
  // separates the two.
  void EndLine() const {
    if (lineBreaks_) out_ << std::endl;
  }

  // The conversion stops at a NUL, but the dump does not.
  void Write(Common::StringView text) const {
    // Empty before the first piece and a single NUL before each later one, so "a\0b" comes out
    // with its NUL in place. The explicit length is needed, as a view made from the bare literal
    // would be empty.
    std::string_view separator;
    for (const Common::StringView piece : Common::Split(text, u'\0')) {
      out_ << std::exchange(separator, {"\0", 1}) << Common::ConvertToUtf8(piece);
    }
  }

  // The order of the tests matters. TryValueToString would also accept errors and blobs, but would
  // lose an error's line tag and causes and would write a blob's bytes in place of its size. Nil,
  // arrays and composites have no text, so just the line is ended.
  void PrintValue(const View::Unit& unit, bool secret) const {
    if (const auto* error = AsValue<Common::Error>(unit)) return PrintError(error->Get());
    if (secret) {
      out_ << "***";
    } else if (const auto* blob = AsValue<Blob>(unit)) {
      out_ << std::to_string(blob->Get().size());
    } else if (Common::String text; TryValueToString(unit, text)) {
      Write(text);
    }
    EndLine();
  }

  void PrintError(const Common::Error& error) const {
    PrintErrorFields(error);
    std::string indentation = indentation_;
    // Follows the causes until one is no failure. Each goes two blanks deeper than the one before:
    // under an indentation of one blank, the first cause gets three and the second five.
    for (Common::Error cause = error.GetCause(); cause.IsFailure(); cause = cause.GetCause()) {
      out_ << (indentation += "  ") << "(SubError)";
      PrintErrorFields(cause);
    }
  }

  void PrintErrorFields(const Common::Error& error) const {
    constexpr std::size_t kHexPrefixLength = 2;
    out_ << " Code = " << Common::FormatDecimalU64(error.GetCode())
         << " LineTag = " << Common::FormatHexU64(error.GetLineTag().tag).substr(kHexPrefixLength);
    if (const Common::String text = error.GetText(); !text.empty()) Write(u" Message = " + text);
    EndLine();
  }

  void PrintTrait(const View::Trait& trait) const {
    const View::Unit& value = trait.GetValue();
    // The value is printed without line breaks, whatever this Printer's mode, so that a trait
    // stays on one line with everything below it. A nil trait named Flag gives "[Flag (NIL)]".
    Printer(out_, indentation_, false).Print("[" + NameText(trait.GetName()), value);
    // Sets the closing bracket apart from the last item of the contents.
    if (IsArray(value) || IsComposite(value)) out_ << indentation_;
    out_ << ']';
    EndLine();
  }

  void PrintItemsOf(const View::Unit& unit) const {
    if (const View::CompositeValue* composite = AsComposite(unit)) {
      ForEach(*composite, [this](const View::Property& property) {
        Print(NameText(property.GetName()), property.GetValue(), HoldsSecret(property));
      });
    } else if (const View::ArrayValue* array = AsArray(unit)) {
      std::uint64_t index = 0;
      ForEach(*array, [&](const View::Unit& element) { Print(std::to_string(index++), element); });
    }
  }

  std::ostream& out_;
  std::string indentation_;
  bool lineBreaks_;
};

}  // namespace

void PrintUnit(const View::Unit& unit, const std::string& indentation, std::ostream& out,
               bool lineBreaks) {
  Printer(out, indentation, lineBreaks).Print("Root", unit);
}

Common::String PrintUnit(const View::Unit& unit) {
  std::ostringstream out;
  PrintUnit(unit, " ", out, true);
  return Common::ToUtf16String(out.view());
}

}  // namespace Por::Util
