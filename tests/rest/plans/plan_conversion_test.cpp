#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/plans/plan_cases.h"
#include "tests/support/plans/plan_outcome.h"
#include "tests/support/temp_dir.h"

namespace Testing {
namespace {

// Both as text and as the document read from it, against what the conversion gave before the plan
// had one writer. Counts the inputs that are recorded, and the plans that fail.
struct Recorded {
  testing::AssertionResult Converts(const std::string& input) {
    const std::optional<Por::Unit> plan = PlanOfInput(input);
    if (!plan) return testing::AssertionSuccess();
    const std::string text = PlanTextOutcome(*plan);
    const std::string document = PlanOutcome(*plan);
    const Json::Value& cases = RecordedOutcomes()["cases"];
    const std::string key = KeyOfInput(input);
    if (cases.isMember(key)) found.insert(key);
    failures += text.starts_with("error ");
    const std::string expected = cases.get(key, "<none>").asString();
    if (KeyOfInput(text) == expected && document == text) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "\n  input:    " << input
           << "\n  recorded: " << RecordedOutcomes()["outcomes"].get(expected, expected).asString()
           << "\n  text:     " << text << "  document: " << document;
  }

  std::set<std::string> found;
  std::size_t failures = 0;
};

TEST(PlanConversion, EveryMemberOfAnyKindOrMissingGivesTheRecordedAnswer) {
  const std::vector<std::string> variants = FullPlanVariants();
  ASSERT_GT(variants.size(), 150u * 17);
  Recorded record;
  for (const std::string& input : variants) EXPECT_TRUE(record.Converts(input));
  EXPECT_EQ(record.found.size(), std::set(variants.begin(), variants.end()).size());
  // Most changes of kind are refused, so the failures are compared too.
  EXPECT_GT(record.failures, variants.size() / 4);
  // The full plan itself converts, to the text that is kept whole.
  const std::string full = PlanTextOutcome(*PlanOfInput(variants.front()));
  EXPECT_EQ(RecordedOutcomes()["outcomes"][KeyOfInput(full)].asString(), full);
}

// The seeded plans, the plans that the end-to-end tests deploy and what fuzzing found.
TEST(PlanConversion, TheFuzzCorpusGivesTheRecordedAnswers) {
  Recorded record;
  std::size_t inputs = 0;
  for (const auto& file : std::filesystem::directory_iterator(PlanConversionCorpus())) {
    ++inputs;
    EXPECT_TRUE(record.Converts(ReadFile(file.path()))) << file.path();
  }
  EXPECT_GT(inputs, 300u);
  EXPECT_GT(record.found.size(), inputs / 2);
  // Nothing recorded is left unchecked.
  for (const std::string& input : FullPlanVariants()) record.found.insert(KeyOfInput(input));
  EXPECT_EQ(record.found.size(), RecordedOutcomes()["cases"].size());
}

}  // namespace
}  // namespace Testing
