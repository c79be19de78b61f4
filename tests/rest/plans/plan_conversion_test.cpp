#include <map>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/plans/outcome_record.h"
#include "tests/support/plans/plan_cases.h"
#include "tests/support/plans/plan_outcome.h"

namespace Testing {
namespace {

// Both as text and as the document read from it, against what the set's record holds for each
// case; or, while the records are rewritten, what is written in its place. Counts the cases that
// are plans, and the plans that fail.
class Recorded {
 public:
  explicit Recorded(RecordedSet set) : set_(set) {}
  Recorded(const Recorded&) = delete;
  Recorded& operator=(const Recorded&) = delete;

  testing::AssertionResult Converts(const PlanCase& planCase) {
    const std::optional<Por::Unit> plan = PlanOfInput(planCase.input);
    if (!plan) return testing::AssertionSuccess();
    const std::string text = PlanTextOutcome(*plan);
    const std::string document = PlanOutcome(*plan);
    outcomes_[planCase.name] = text;
    failures += text.starts_with("error ");
    if (RewritingRecords() && document == text) return testing::AssertionSuccess();
    const auto& recorded = RecordedOutcomes(set_);
    const auto expected = recorded.find(planCase.name);
    if (expected != recorded.end() && expected->second == text && document == text) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "\n  case:     " << planCase.name << "\n  input:    " << planCase.input
           << "\n  recorded: " << (expected != recorded.end() ? expected->second : "nothing\n")
           << "  text:     " << text << "  document: " << document;
  }

  // After the cases: writes the record of their outcomes, while the records are rewritten; else
  // whether the record holds the cases that were converted, and no other.
  bool Finish() const {
    if (RewritingRecords()) {
      RewriteRecord(set_, outcomes_);
      return true;
    }
    std::set<std::string> names;
    for (const auto& [name, outcome] : RecordedOutcomes(set_)) names.insert(name);
    std::set<std::string> converted;
    for (const auto& [name, outcome] : outcomes_) converted.insert(name);
    return names == converted;
  }

  std::size_t Plans() const { return outcomes_.size(); }

  std::size_t failures = 0;

 private:
  RecordedSet set_;
  std::map<std::string, std::string> outcomes_;
};

TEST(PlanConversion, EveryMemberOfAnyKindOrMissingGivesTheRecordedAnswer) {
  const std::vector<PlanCase> variants = FullPlanVariants();
  ASSERT_GT(variants.size(), 150u * 17);
  Recorded record(RecordedSet::kFullPlanVariants);
  std::set<std::string> names;
  for (const PlanCase& variant : variants) {
    EXPECT_TRUE(names.insert(variant.name).second) << variant.name;
    EXPECT_TRUE(record.Converts(variant));
  }
  EXPECT_EQ(record.Plans(), variants.size());
  EXPECT_TRUE(record.Finish());
  // Most changes of kind are refused, so the failures are compared too.
  EXPECT_GT(record.failures, variants.size() / 4);
  // The full plan itself converts.
  EXPECT_TRUE(PlanTextOutcome(*PlanOfInput(variants.front().input)).starts_with("document {"));
}

// The seeded plans, the plans that the end-to-end tests deploy and what fuzzing found.
TEST(PlanConversion, TheFuzzCorpusGivesTheRecordedAnswers) {
  const std::vector<PlanCase> cases = CorpusCases();
  EXPECT_GT(cases.size(), 300u);
  Recorded record(RecordedSet::kCorpus);
  for (const PlanCase& corpusCase : cases) EXPECT_TRUE(record.Converts(corpusCase));
  EXPECT_GT(record.Plans(), cases.size() / 2);
  EXPECT_TRUE(record.Finish());
}

}  // namespace
}  // namespace Testing
