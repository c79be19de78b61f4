#include "items/human_path/path_text.h"

#include "common/text/token_parser.h"
#include "common/text/unicode.h"

namespace Dori::Human {
namespace {

std::vector<Common::String> Split(Common::StringView text, std::set<Common::String> separators) {
  struct ExpressionWriter final : Core::TokenAnalyzer {
    void OnBegin() override {}
    void OnToken(const Common::String&) override {}
    void OnText(const Common::String& piece) override { pieces.push_back(piece); }
    void OnEnd() override {}

    std::vector<Common::String> pieces;
  } writer;
  Core::AnalyzeTokens(text, {.tokens = std::move(separators), .escape = {}}, writer);
  return std::move(writer.pieces);
}

bool AreEqualIgnoringCase(Common::String a, Common::String b) {
  return Common::ToLower(a) && Common::ToLower(b) && a == b;
}

class BasicPathElementsMatcher final : public PathElementsMatcher {
 public:
  explicit BasicPathElementsMatcher(const Common::String& text)
      : text_(text), elements_(ParsePathElements(text)) {}

  bool Match(const Common::String& name, bool caseSensitive) override {
    const auto isNamed = [&](const Common::String& text) {
      return caseSensitive ? name == text : AreEqualIgnoringCase(name, text);
    };
    if (IsComplete()) return false;
    if (cursor_ == 0 && isNamed(text_)) {
      cursor_ = elements_.size();
      return true;
    }
    if (!isNamed(elements_[cursor_])) return false;
    ++cursor_;
    return true;
  }

  bool IsComplete() const override { return cursor_ == elements_.size(); }

 private:
  const Common::String text_;
  const PathElements elements_;
  std::size_t cursor_ = 0;
};

}  // namespace

std::vector<Common::String> SplitBySeparator(Common::StringView text,
                                             const Common::String& separator) {
  return Split(text, {separator});
}

void SplitPathText(Common::StringView text, PathElements& elements) {
  for (Common::String& name : Split(text, {u"/", u"\\"})) {
    if (!name.empty()) elements.push_back(std::move(name));
  }
}

PathElements ParsePathElements(Common::StringView text) {
  PathElements elements;
  if (text.starts_with(kRootElement)) elements.emplace_back(kRootElement);
  const std::vector<Common::String> pieces = SplitBySeparator(text, kRootJoint);
  for (const Common::String& piece : pieces) {
    if (&piece != &pieces.front()) elements.emplace_back(kRootElement);
    SplitPathText(piece, elements);
  }
  return elements;
}

Common::String JoinPathElements(const PathElements& elements) {
  Common::String text;
  bool afterRoot = false;
  for (const Common::String& element : elements) {
    const bool isRoot = element == kRootElement;
    if (isRoot) {
      text += text.empty() ? kRootElement : kRootJoint;
    } else {
      if (!text.empty() && !afterRoot) text += kRootElement;
      text += element;
    }
    afterRoot = isRoot;
  }
  return text;
}

std::unique_ptr<PathElementsMatcher> CreatePathElementsMatcher(const Common::String& text) {
  return std::make_unique<BasicPathElementsMatcher>(text);
}

}  // namespace Dori::Human
