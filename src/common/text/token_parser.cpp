/*
 * Cuts a text at every occurrence of the given sequences and feeds the pieces, in order, to a
 * TokenAnalyzer between one OnBegin and one OnEnd. Without an escape the analyzer hears the
 * scanner directly. With one, the escape joins the sequences and an EscapementAwareState stands in
 * between, turning escaped tokens back into text. ReplaceTokens runs the same path with a
 * TokenReplacer as the receiver.
 */
#include "common/text/token_parser.h"

#include <algorithm>
#include <utility>

#include "common/error/error.h"
#include "common/errors.h"
#include "common/messages.h"

namespace Core {
namespace {

using Common::String;
using Common::StringView;

// Turns escaped tokens into text and joins adjacent pieces of text.
class EscapementAwareState final : public TokenAnalyzer {
 public:
  EscapementAwareState(const String& escape, TokenAnalyzer& next) : escape_(escape), next_(next) {}

  void OnBegin() override { next_.OnBegin(); }

  void OnToken(const String& token) override {
    sawToken_ = true;
    // An escape toggles the state, so a doubled one escapes itself: with "\" and the token "%",
    // "\%" is text, while "\\%" is the text "\\" and then the token.
    if (token == escape_ || escaping_) {
      pending_ += token;
      escaping_ = !escaping_;
    } else {
      next_.OnText(std::exchange(pending_, {}));
      next_.OnToken(token);
    }
  }

  void OnText(const String& text) override {
    pending_ += text;
    // ParseTokens reports an empty text between adjacent sequences; it must not end an escape, but
    // real text does.
    escaping_ = escaping_ && text.empty();
  }

  void OnEnd() override {
    if (!pending_.empty() || sawToken_) next_.OnText(pending_);
    next_.OnEnd();
  }

 private:
  const String& escape_;
  TokenAnalyzer& next_;
  String pending_;
  bool escaping_ = false;
  bool sawToken_ = false;
};

void EnsureThereIsNoEmptyToken(const std::set<String>& sequences) {
  // An empty sequence would match without consuming anything, and the scan would never advance.
  if (sequences.contains({})) throw Common::Error(Common::kEmptyToken, Common::EmptyTokenKey);
}

void ParseTokens(StringView text, const std::set<String>& sequences, TokenAnalyzer& analyzer) {
  EnsureThereIsNoEmptyToken(sequences);
  if (text.empty()) return;

  for (std::size_t cursor = 0; cursor < text.size();) {
    // In descending order a sequence comes before its prefixes.
    const auto match = std::find_if(sequences.rbegin(), sequences.rend(), [&](const String& s) {
      return text.substr(cursor).starts_with(s);
    });
    if (match == sequences.rend()) {
      ++cursor;
      continue;
    }
    analyzer.OnText(String(text.substr(0, cursor)));
    analyzer.OnToken(*match);
    // The cursor counts from the start of what remains, so it returns to 0 when the piece and its
    // token are cut off.
    text.remove_prefix(std::exchange(cursor, 0) + match->size());
  }
  analyzer.OnText(String(text));
}

void Analyze(StringView text, const std::set<String>& sequences, TokenAnalyzer& analyzer) {
  analyzer.OnBegin();
  if (sequences.empty()) {
    analyzer.OnText(String(text));
  } else {
    ParseTokens(text, sequences, analyzer);
  }
  analyzer.OnEnd();
}

}  // namespace

void AnalyzeTokens(StringView text, const TokenSyntax& syntax, TokenAnalyzer& analyzer) {
  if (syntax.escape.empty()) {
    Analyze(text, syntax.tokens, analyzer);
    return;
  }
  // The scanner must cut at the escape too, or the state would never see it as a token.
  std::set<String> sequences = syntax.tokens;
  sequences.insert(syntax.escape);
  EscapementAwareState state(syntax.escape, analyzer);
  Analyze(text, sequences, state);
}

void TokenReplacer::OnToken(const String& token) {
  const auto found = replacements_.find(token);
  result_ += found != replacements_.end() ? found->second : token;
}

String ReplaceTokens(StringView text, const String& token, const String& replacement) {
  TokenReplacer replacer;
  replacer.AddReplacement(token, replacement);
  AnalyzeTokens(text, {.tokens = {token}}, replacer);
  return replacer.GetResult();
}

}  // namespace Core
