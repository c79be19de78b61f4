// Input: a plan in typed JSON, or the body of a deployment request whose plan is taken. The plan's
// text, or the failure that stops it, must be what the record of this fuzzer's corpus holds for
// the input where it holds it (tests/support/plans/recorded_outcomes/corpus.json), and what the
// document read from that text writes as.

#include "tests/fuzz/harness.h"
#include "tests/support/plans/outcome_record.h"
#include "tests/support/plans/plan_cases.h"
#include "tests/support/plans/plan_outcome.h"

void Fuzz::Run(std::string_view input) {
  const std::optional<Por::Unit> plan = Testing::PlanOfInput(input);
  if (!plan) return;

  const std::string text = Testing::PlanTextOutcome(*plan);
  const std::string document = Testing::PlanOutcome(*plan);
  if (document != text) {
    Require(false, ("the document is what its text reads as\n" +
                    Testing::DescribeDifference(text, document))
                       .c_str());
  }
  const std::optional<std::string> recorded = Testing::RecordedOutcomeOfCorpusInput(input);
  if (recorded && *recorded != text) {
    Require(
        false,
        ("the plan converts as recorded\n" + Testing::DescribeDifference(*recorded, text)).c_str());
  }
}
