#include "common/text/cmdline_tokenizer.h"

#include <algorithm>
#include <vector>

#include "common/error/error.h"
#include "common/errors.h"
#include "common/messages.h"

namespace Common {
namespace {

// Resolves escapes and tells which quotes and blanks have a meaning.
class CommandLineReader {
 public:
  enum class Kind { Character, Quote, Separator, End };
  struct Symbol {
    Kind kind;
    char16_t unit;
  };

  CommandLineReader(StringView text, Quoting quoting)
      : text_(text.substr(0, text.find(u'\0'))), quoting_(quoting) {}

  Symbol Get() {
    if (position_ == text_.size()) return {Kind::End, 0};
    const char16_t unit = text_[position_++];
    if (unit == u'\\' && EscapesNext()) {
      if (position_ == text_.size()) throw Error(kBadCommandLine, TrailingBackslashKey);
      return {Kind::Character, text_[position_++]};
    }
    if (openQuote_ != 0 ? unit == openQuote_ : OpensQuote(unit)) {
      openQuote_ = openQuote_ != 0 ? 0 : unit;
      return {Kind::Quote, unit};
    }
    const bool separates = openQuote_ == 0 && (unit == u' ' || unit == u'\t');
    return {separates ? Kind::Separator : Kind::Character, unit};
  }

 private:
  bool OpensQuote(char16_t unit) const {
    return unit == u'"' || (unit == u'\'' && quoting_ == Quoting::Shell);
  }

  char16_t At(std::size_t index) const { return index < text_.size() ? text_[index] : 0; }

  // For the backslash that was just read.
  bool EscapesNext() {
    if (quoting_ == Quoting::Shell) {
      const char16_t next = At(position_);
      return openQuote_ == 0 || (openQuote_ == u'"' && (next == u'\\' || next == u'"'));
    }
    if (position_ > runEnd_) {
      runEnd_ = std::min(text_.find_first_not_of(u'\\', position_), text_.size());
    }
    return At(runEnd_) == u'"';
  }

  StringView text_;
  Quoting quoting_;
  std::size_t position_ = 0;
  std::size_t runEnd_ = 0;  // Of the latest run of backslashes.
  char16_t openQuote_ = 0;
};

using Kind = CommandLineReader::Kind;
using Symbol = CommandLineReader::Symbol;

// Appends a quoted section and returns the symbol after it.
Symbol ReadUntilQuote(CommandLineReader& reader, String& argument) {
  for (;;) {
    Symbol symbol = reader.Get();
    if (symbol.kind == Kind::End) throw Error(kBadCommandLine, UnclosedQuoteKey);
    if (symbol.kind == Kind::Quote) {
      symbol = reader.Get();
      if (symbol.kind != Kind::Quote) return symbol;
    }
    argument += symbol.unit;
  }
}

class TokenEnumeratorImpl final : public TokenEnumerator {
 public:
  explicit TokenEnumeratorImpl(std::vector<String> tokens) : tokens_(std::move(tokens)) {}

  bool HasMore() const override { return index_ < tokens_.size(); }

  String GetToken() const override {
    if (!HasMore()) throw Error(kNoMoreTokens, NoMoreTokensKey);
    return tokens_[index_];
  }

  void Next() override {
    if (!HasMore()) throw Error(kNoMoreTokens, NoMoreTokensKey);
    ++index_;
  }

 private:
  std::vector<String> tokens_;
  std::size_t index_ = 0;
};

}  // namespace

std::unique_ptr<TokenEnumerator> TokenizeCommandLine(StringView text, Quoting quoting) {
  CommandLineReader reader(text, quoting);
  std::vector<String> arguments;
  bool inArgument = false;
  for (Symbol symbol = reader.Get(); symbol.kind != Kind::End;) {
    const bool separates = symbol.kind == Kind::Separator;
    if (!separates && !inArgument) arguments.emplace_back();
    inArgument = !separates;
    if (symbol.kind == Kind::Character) arguments.back() += symbol.unit;
    symbol = symbol.kind == Kind::Quote ? ReadUntilQuote(reader, arguments.back()) : reader.Get();
  }
  return std::make_unique<TokenEnumeratorImpl>(std::move(arguments));
}

}  // namespace Common
