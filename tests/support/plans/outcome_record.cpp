/*
 * Keeps the outcomes of plan conversions as a JSON record and compares outcomes for a reader.
 * Writing splits each outcome into kind and value and, where both it and the full plan's are
 * documents, stores only the differences that Compare finds, by JSON pointer. Reading applies
 * those differences to a copy of the full plan's document and joins the text again. WriteRecord
 * runs that reverse step on each entry before it touches the file, so EntryOf and OutcomeOf have
 * to change together.
 */
#include "tests/support/plans/outcome_record.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <json/writer.h>

#include "json/strict.h"
#include "tests/support/plans/plan_cases.h"
#include "tests/support/plans/plan_outcome.h"

namespace Testing {
namespace {

constexpr std::string_view kRewriteSwitch = "ZQM_REWRITE_GOLDEN";

// The members of an entry beside "document", "error" and "exception": the full plan's document
// with some members set and some removed.
constexpr char kWith[] = "full plan's document with";
constexpr char kWithout[] = "full plan's document without";

// Escapes a member name as one step of a JSON pointer: "a/b~c" becomes "/a~1b~0c". PointerSteps
// undoes this.
std::string PointerStep(std::string_view name) {
  std::string step = "/";
  for (const char c : name) step += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return step;
}

// The members of a pointer, unescaped.
std::vector<std::string> PointerSteps(std::string_view pointer) {
  // Each slash starts a new step, so an empty pointer gives no steps and stands for the whole
  // document. A pointer that is not empty has to begin with a slash, as back() needs a step to add
  // to.
  std::vector<std::string> steps;
  for (std::size_t at = 0; at < pointer.size(); ++at) {
    if (pointer[at] == '/') {
      steps.emplace_back();
    } else if (pointer[at] == '~' && at + 1 < pointer.size()) {
      steps.back() += pointer[++at] == '0' ? '~' : '/';
    } else {
      steps.back() += pointer[at];
    }
  }
  return steps;
}

// Where `now` differs from `full`: objects member by member, anything else as a whole.
void Compare(const Json::Value& full, const Json::Value& now, const std::string& pointer,
             Json::Value& with, Json::Value& without) {
  if (!full.isObject() || !now.isObject()) {
    // Arrays end up here too: one changed element puts the whole new array under the array's
    // pointer.
    if (full != now) with[pointer] = now;
    return;
  }
  // A removed object is listed once by its own pointer; its members are not listed. For a full
  // {"a":1,"b":2} and a now {"a":3}, `with` becomes {"/a":3} and `without` becomes ["/b"].
  for (const std::string& name : full.getMemberNames()) {
    if (!now.isMember(name)) without.append(pointer + PointerStep(name));
  }
  for (const std::string& name : now.getMemberNames()) {
    const std::string below = pointer + PointerStep(name);
    if (!full.isMember(name)) {
      with[below] = now[name];
    } else {
      Compare(full[name], now[name], below, with, without);
    }
  }
}

// The place to write at a pointer. Members missing on the way are created by operator[], unlike in
// Find, which leaves the document as it is.
Json::Value& Slot(Json::Value& document, std::string_view pointer) {
  Json::Value* place = &document;
  for (const std::string& step : PointerSteps(pointer)) place = &(*place)[step];
  return *place;
}

// What is at the pointer, or null where nothing is.
const Json::Value* Find(const Json::Value& document, std::string_view pointer) {
  const Json::Value* place = &document;
  for (const std::string& step : PointerSteps(pointer)) {
    if (!place->isObject() || !place->isMember(step)) return nullptr;
    place = &(*place)[step];
  }
  return place;
}

Json::Value EntryOf(const OutcomeParts& parts, const OutcomeParts* full) {
  Json::Value entry;
  // An error, an exception, the full plan itself, or a document with no full document to compare
  // with is kept whole under its kind.
  if (full == nullptr || parts.kind != "document" || full->kind != "document") {
    entry[parts.kind] = parts.value;
    return entry;
  }
  Json::Value with(Json::objectValue);
  Json::Value without(Json::arrayValue);
  Compare(full->value, parts.value, "", with, without);
  // Set even when empty, because OutcomeOf tells an entry of differences by this member. The list
  // of removed members may be left out.
  entry[kWith] = with;
  if (!without.empty()) entry[kWithout] = without;
  return entry;
}

std::string OutcomeOf(const Json::Value& entry, const Json::Value* fullDocument) {
  if (!entry.isMember(kWith)) {
    // An entry kept whole has its kind as its member name; at(0) throws if the entry is empty.
    const std::string kind = entry.getMemberNames().at(0);
    return JoinOutcome({kind, entry[kind]});
  }
  if (fullDocument == nullptr) throw std::runtime_error("the record has no full plan's document");
  Json::Value document = *fullDocument;
  // Without the list of removed members this is a null value, and the loop does nothing.
  for (const Json::Value& pointer : entry[kWithout]) {
    // Compare lists only members of an object, so each pointer has at least one step: the last
    // names the member and those before it lead to its owner.
    std::vector<std::string> steps = PointerSteps(pointer.asString());
    const std::string last = steps.back();
    steps.pop_back();
    Json::Value* owner = &document;
    for (const std::string& step : steps) owner = &(*owner)[step];
    owner->removeMember(last);
  }
  for (const std::string& pointer : entry[kWith].getMemberNames()) {
    Slot(document, pointer) = entry[kWith][pointer];
  }
  return JoinOutcome({"document", document});
}

// The parts of an outcome whose kind is a document, as a person compares them; none for another.
std::optional<OutcomeParts> DocumentParts(std::string_view outcome) {
  const std::size_t space = outcome.find(' ');
  if (space == std::string_view::npos) return {};
  OutcomeParts parts{std::string(outcome.substr(0, space)), {}};
  if ((parts.kind != "document" && parts.kind != "error") ||
      !StrictJson::Parse(outcome.substr(space + 1), parts.value)) {
    return {};
  }
  return parts;
}

// A null pointer means that the member is absent and reads "nothing"; a JSON null that is present
// is written as such.
std::string Shown(const Json::Value* value) {
  if (value == nullptr) return "nothing";
  std::string text = StrictJson::WriteCompact(*value);
  if (text.ends_with('\n')) text.pop_back();
  return text;
}

}  // namespace

std::filesystem::path RecordFile(RecordedSet set) {
  return std::filesystem::path(ZQM_PLAN_OUTCOMES) /
         (set == RecordedSet::kFullPlanVariants ? "full_plan_variants.json" : "corpus.json");
}

Outcomes ReadRecord(const std::filesystem::path& file) {
  Json::Value record;
  if (!StrictJson::Parse(ReadWhole(file), record) || !record.isObject()) {
    throw std::runtime_error("not a record: " + file.string());
  }
  // Null when the record has no full plan case or that case is not a document. Entries of
  // differences then make OutcomeOf throw, while entries kept whole can still be read.
  const Json::Value full = std::as_const(record).get(std::string(kFullPlanCase), {})["document"];
  Outcomes outcomes;
  for (const std::string& name : record.getMemberNames()) {
    outcomes[name] = OutcomeOf(record[name], full.isNull() ? nullptr : &full);
  }
  return outcomes;
}

// Each set is read only when it is asked for: the fuzzer needs the corpus's alone.
const Outcomes& RecordedOutcomes(RecordedSet set) {
  if (set == RecordedSet::kFullPlanVariants) {
    // If reading throws, the static stays uninitialized and the next call tries again.
    static const Outcomes kVariants = ReadRecord(RecordFile(set));
    return kVariants;
  }
  static const Outcomes kCorpus = ReadRecord(RecordFile(set));
  return kCorpus;
}

void WriteRecord(const std::filesystem::path& file, const Outcomes& outcomes) {
  const auto fullCase = outcomes.find(std::string(kFullPlanCase));
  const std::optional<OutcomeParts> full =
      fullCase != outcomes.end() ? std::optional(SplitOutcome(fullCase->second)) : std::nullopt;
  Json::Value record(Json::objectValue);
  for (const auto& [name, outcome] : outcomes) {
    // The full plan's own case is kept whole, since reading starts from it.
    record[name] =
        EntryOf(SplitOutcome(outcome), name == kFullPlanCase || !full ? nullptr : &*full);
    const Json::Value* fullDocument = full ? &full->value : nullptr;
    // Compares the text, not the JSON values, so a document whose spelling would be lost is caught
    // here, before the file is opened and truncated below.
    if (OutcomeOf(record[name], fullDocument) != outcome) {
      throw std::runtime_error("the record would not give again the outcome of " + name);
    }
  }
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "  ";
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream << Json::writeString(writer, record) << '\n';
  // The stream buffers, so a failed write may show only at the flush.
  if (!stream.flush()) throw std::runtime_error("cannot write " + file.string());
}

bool RewritingRecords() {
  const char* value = std::getenv(std::string(kRewriteSwitch).c_str());
  return value != nullptr && std::string_view(value) == "1";
}

std::optional<std::string> RecordedOutcomeOfCorpusInput(std::string_view input) {
  // The names of the inputs; where two are equal, either names the outcome of both.
  static const auto kNames = [] {
    // The transparent comparison lets find take the string_view without copying the input to a
    // string.
    std::map<std::string, std::string, std::less<>> names;
    for (PlanCase& corpusCase : CorpusCases()) {
      names.try_emplace(std::move(corpusCase.input), std::move(corpusCase.name));
    }
    return names;
  }();
  const auto named = kNames.find(input);
  if (named == kNames.end()) return {};
  const Outcomes& outcomes = RecordedOutcomes(RecordedSet::kCorpus);
  const auto outcome = outcomes.find(named->second);
  return outcome != outcomes.end() ? std::optional(outcome->second) : std::nullopt;
}

std::string DescribeDifference(std::string_view was, std::string_view now) {
  const std::optional<OutcomeParts> before = DocumentParts(was);
  const std::optional<OutcomeParts> after = DocumentParts(now);
  std::string lines;
  if (before && after && before->kind == after->kind) {
    Json::Value with(Json::objectValue);
    Json::Value without(Json::arrayValue);
    Compare(before->value, after->value, "", with, without);
    // Removed, added and changed members meet in one map, so the lines come out sorted by pointer.
    // A change of "/a" from 1 to 3 gives "  document /a: was 1, now 3".
    std::map<std::string, std::string> changes;
    for (const Json::Value& pointer : without) {
      changes[pointer.asString()] =
          Shown(Find(before->value, pointer.asString())) + ", now nothing";
    }
    for (const std::string& pointer : with.getMemberNames()) {
      // Find gives null for an added member, which then reads "was nothing".
      changes[pointer] = Shown(Find(before->value, pointer)) + ", now " + Shown(&with[pointer]);
    }
    for (const auto& [pointer, change] : changes) {
      lines += "  " + before->kind + ' ' + (pointer.empty() ? "itself" : pointer) + ": was " +
               change + '\n';
    }
  }
  // Equal members written differently, or outcomes of different kinds.
  if (lines.empty()) {
    lines = "  was: " + std::string(was) + (was.ends_with('\n') ? "" : "\n") +
            "  now: " + std::string(now) + (now.ends_with('\n') ? "" : "\n");
  }
  return lines;
}

}  // namespace Testing
