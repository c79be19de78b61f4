// What the plan conversion gives for each case of a set, kept as a JSON file that a person reads
// and reviews: each case by name, with its document, its error document or its exception's text. A
// variant of the full plan whose document is the full plan's but for some members is kept as those
// members, by their JSON pointers. Each outcome is kept so that its text comes back byte for byte.
//
// Setting the environment variable ZQM_REWRITE_GOLDEN to 1 has the tests write the record of what
// the code gives now in place of comparing with it; the change is then reviewed as the file's diff.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Testing {

enum class RecordedSet { kFullPlanVariants, kCorpus };

// By case name, as the text that PlanTextOutcome gives. Read once; throws if it cannot be.
const std::map<std::string, std::string>& RecordedOutcomes(RecordedSet set);

// Replaces the set's record with these outcomes. Throws for an outcome that would not come back
// as it is.
void RewriteRecord(RecordedSet set, const std::map<std::string, std::string>& outcomes);

// Whether ZQM_REWRITE_GOLDEN asks for the records to be written.
bool RewritingRecords();

// What is recorded for an input of either set, if anything.
std::optional<std::string> RecordedOutcomeOfInput(std::string_view input);

}  // namespace Testing
