// What the plan conversion gives for each case of a set, kept as a JSON file that a person reads
// and reviews: each case by name, with its document, its error document or its exception's text. A
// variant of the full plan whose document is the full plan's but for some members is kept as those
// members, by their JSON pointers. Each outcome is kept so that its text comes back byte for byte.
//
// Setting the environment variable ZQM_REWRITE_GOLDEN to 1 has the tests write the record of what
// the code gives now in place of comparing with it; the change is then reviewed as the file's diff.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Testing {

enum class RecordedSet { kFullPlanVariants, kCorpus };

// By case name, as the text that PlanTextOutcome gives.
using Outcomes = std::map<std::string, std::string>;

// The file in the source tree that keeps the set's record.
std::filesystem::path RecordFile(RecordedSet set);

// The set's record, read from its file on the first call for that set only. Throws if it cannot be.
const Outcomes& RecordedOutcomes(RecordedSet set);

// Throws if the file is no record.
Outcomes ReadRecord(const std::filesystem::path& file);
// Replaces the file with the record of these outcomes; where kFullPlanCase is one of them, each
// other document is kept as the members in which it differs from that one's. Throws, and writes
// nothing, for an outcome that would not come back as it is, and throws when it cannot write.
void WriteRecord(const std::filesystem::path& file, const Outcomes& outcomes);

// Whether ZQM_REWRITE_GOLDEN asks for the records to be written: only when it is "1".
bool RewritingRecords();

// What the record of the fuzz corpus holds for an input that is a file of that corpus, if anything.
std::optional<std::string> RecordedOutcomeOfCorpusInput(std::string_view input);

// How the outcome `now` differs from `was`, for a person: a line for each member that differs, by
// its JSON pointer, with both values, or both whole where they are not of one kind of document.
std::string DescribeDifference(std::string_view was, std::string_view now);

}  // namespace Testing
