// Cuts a text into plain pieces and tokens out of a given set.
#pragma once

#include <map>
#include <set>

#include "common/text/string.h"

namespace Core {

// Receives the pieces of one text on the thread that analyses it.
class TokenAnalyzer {
 public:
  virtual ~TokenAnalyzer() = default;

  virtual void OnBegin() = 0;
  virtual void OnToken(const Common::String& token) = 0;
  // The text may be empty.
  virtual void OnText(const Common::String& text) = 0;
  virtual void OnEnd() = 0;
};

struct TokenSyntax {
  std::set<Common::String> tokens;
  // A token right after it is plain text; the sequence itself stays in the text. Empty for none.
  Common::String escape;
};

// Reports the text from left to right, preferring the longest token. Throws Common::kEmptyToken.
void AnalyzeTokens(Common::StringView text, const TokenSyntax& syntax, TokenAnalyzer& analyzer);

// Puts the text together again with tokens replaced.
// Not thread-safe: one thread at a time.
class TokenReplacer final : public TokenAnalyzer {
 public:
  void AddReplacement(const Common::String& token, const Common::String& value) {
    replacements_[token] = value;
  }
  const Common::String& GetResult() const { return result_; }

  void OnBegin() override { result_.clear(); }
  void OnToken(const Common::String& token) override;
  void OnText(const Common::String& text) override { result_ += text; }
  void OnEnd() override {}

 private:
  std::map<Common::String, Common::String> replacements_;
  Common::String result_;
};

// Replaces every occurrence, from left to right and without overlap. Throws Common::kEmptyToken.
Common::String ReplaceTokens(Common::StringView text, const Common::String& token,
                             const Common::String& replacement);

}  // namespace Core
