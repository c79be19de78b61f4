#include <map>
#include <set>

#include <gtest/gtest.h>

#include "json/strict.h"
#include "tests/support/environment.h"
#include "tests/support/plans/outcome_record.h"
#include "tests/support/plans/plan_cases.h"
#include "tests/support/plans/plan_outcome.h"
#include "tests/support/temp_dir.h"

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
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "\n  case:  " << planCase.name << "\n  input: " << planCase.input << '\n';
    if (expected == recorded.end()) {
      failure << "  nothing recorded; the text is " << text;
    } else if (expected->second != text) {
      failure << "  the text differs from the record:\n"
              << DescribeDifference(expected->second, text);
    }
    if (document != text) {
      failure << "  the document read from the text differs from it:\n"
              << DescribeDifference(text, document);
    }
    return failure;
  }

  // After the cases: writes the record of their outcomes, while the records are rewritten; else
  // whether the record holds the cases that were converted, and no other.
  bool Finish() const {
    if (RewritingRecords()) {
      WriteRecord(RecordFile(set_), outcomes_);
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

Json::Value JsonOf(std::string_view text) {
  Json::Value value;
  EXPECT_TRUE(StrictJson::Parse(text, value)) << text;
  return value;
}

std::string DocumentOutcome(std::string_view json) {
  return JoinOutcome({"document", JsonOf(json)});
}

TEST(PlanConversionRecord, IsRewrittenOnlyWhenTheSwitchIsOne) {
  const struct {
    const char* value;
    bool rewriting;
  } cases[] = {{nullptr, false}, {"1", true},   {"0", false},
               {"", false},      {"10", false}, {"yes", false}};
  for (const auto& [value, rewriting] : cases) {
    SCOPED_TRACE(value != nullptr ? value : "unset");
    const ScopedEnvironment variable("ZQM_REWRITE_GOLDEN", value);
    EXPECT_EQ(RewritingRecords(), rewriting);
  }
}

// A variant is kept as what it sets and what it removes, by pointers in which "~" and "/" are
// escaped, and is read back byte for byte; an outcome that is no document is kept whole.
TEST(PlanConversionRecord, KeepsAVariantAsTheMembersInWhichItDiffers) {
  const char* const fullPlan = R"({"a":{"b":1,"x/y~z":2},"c":[1,2],"gone":true})";
  const std::string full = DocumentOutcome(fullPlan);
  const Outcomes outcomes = {
      {std::string(kFullPlanCase), full},
      {"adds", DocumentOutcome(R"({"a":{"b":1,"x/y~z":2,"new":{"n":0}},"c":[1,2],"gone":true})")},
      {"removes", DocumentOutcome(R"({"a":{"b":1,"x/y~z":2},"c":[1,2]})")},
      {"changes", DocumentOutcome(R"({"a":{"b":1,"x/y~z":"two"},"c":[2],"gone":true})")},
      {"unchanged", full},
      {"refuses", JoinOutcome({"error", JsonOf(R"({"message":"no"})")})},
      {"throws", JoinOutcome({"exception", "bad plan"})},
  };
  const TempDir folder;
  WriteRecord(folder / "record.json", outcomes);
  EXPECT_EQ(ReadRecord(folder / "record.json"), outcomes);

  const Json::Value record = JsonOf(ReadWhole(folder / "record.json"));
  EXPECT_EQ(record[std::string(kFullPlanCase)]["document"], JsonOf(fullPlan));
  const std::pair<const char*, const char*> entries[] = {
      {"adds", R"({"full plan's document with":{"/a/new":{"n":0}}})"},
      {"removes", R"({"full plan's document with":{},"full plan's document without":["/gone"]})"},
      {"changes", R"({"full plan's document with":{"/a/x~1y~0z":"two","/c":[2]}})"},
      {"unchanged", R"({"full plan's document with":{}})"},
      {"refuses", R"({"error":{"message":"no"}})"},
      {"throws", R"({"exception":"bad plan"})"},
  };
  for (const auto& [name, entry] : entries) EXPECT_EQ(record[name], JsonOf(entry)) << name;

  // Without the full plan, each is kept whole.
  WriteRecord(folder / "alone.json", {{"adds", outcomes.at("adds")}});
  EXPECT_EQ(JsonOf(ReadWhole(folder / "alone.json"))["adds"]["document"]["a"]["new"],
            JsonOf(R"({"n":0})"));
}

TEST(PlanConversionRecord, AFailureShowsEachMemberThatDiffers) {
  const std::string was = DocumentOutcome(R"({"a":1,"b":{"c":2,"x/y":[1]},"d":3})");
  EXPECT_EQ(DescribeDifference(was, DocumentOutcome(R"({"a":1,"b":{"c":5,"x/y":[2]},"e":{}})")),
            "  document /b/c: was 2, now 5\n"
            "  document /b/x~1y: was [1], now [2]\n"
            "  document /d: was 3, now nothing\n"
            "  document /e: was nothing, now {}\n");
  EXPECT_EQ(DescribeDifference(was, DocumentOutcome("[1]")),
            "  document itself: was {\"a\":1,\"b\":{\"c\":2,\"x/y\":[1]},\"d\":3}, now [1]\n");
  // Outcomes of two kinds, or equal members written differently, are shown whole.
  const std::string error = JoinOutcome({"error", JsonOf(R"({"message":"no"})")});
  EXPECT_EQ(DescribeDifference(was, error), "  was: " + was + "  now: " + error);
  EXPECT_EQ(DescribeDifference(was, "document {\"d\":3,\"b\":{\"x/y\":[1],\"c\":2},\"a\":1}"),
            "  was: " + was + "  now: document {\"d\":3,\"b\":{\"x/y\":[1],\"c\":2},\"a\":1}\n");
}

}  // namespace
}  // namespace Testing
