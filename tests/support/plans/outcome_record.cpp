#include "tests/support/plans/outcome_record.h"

#include <cstdlib>
#include <fstream>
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

std::string FileOf(RecordedSet set) {
  return std::string(ZQM_PLAN_OUTCOMES) +
         (set == RecordedSet::kFullPlanVariants ? "/full_plan_variants.json" : "/corpus.json");
}

std::string PointerStep(std::string_view name) {
  std::string step = "/";
  for (const char c : name) step += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return step;
}

// The members of a pointer, unescaped.
std::vector<std::string> PointerSteps(std::string_view pointer) {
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
    if (full != now) with[pointer] = now;
    return;
  }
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

Json::Value& Slot(Json::Value& document, std::string_view pointer) {
  Json::Value* place = &document;
  for (const std::string& step : PointerSteps(pointer)) place = &(*place)[step];
  return *place;
}

Json::Value EntryOf(const OutcomeParts& parts, const OutcomeParts* full) {
  Json::Value entry;
  if (full == nullptr || parts.kind != "document" || full->kind != "document") {
    entry[parts.kind] = parts.value;
    return entry;
  }
  Json::Value with(Json::objectValue);
  Json::Value without(Json::arrayValue);
  Compare(full->value, parts.value, "", with, without);
  entry[kWith] = with;
  if (!without.empty()) entry[kWithout] = without;
  return entry;
}

std::string OutcomeOf(const Json::Value& entry, const Json::Value* fullDocument) {
  if (!entry.isMember(kWith)) {
    const std::string kind = entry.getMemberNames().at(0);
    return JoinOutcome({kind, entry[kind]});
  }
  if (fullDocument == nullptr) throw std::runtime_error("the record has no full plan's document");
  Json::Value document = *fullDocument;
  for (const Json::Value& pointer : entry[kWithout]) {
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

std::map<std::string, std::string> Read(RecordedSet set) {
  Json::Value record;
  if (!StrictJson::Parse(ReadWhole(FileOf(set)), record) || !record.isObject()) {
    throw std::runtime_error("not a record: " + FileOf(set));
  }
  const Json::Value full = std::as_const(record).get(std::string(kFullPlanCase), {})["document"];
  std::map<std::string, std::string> outcomes;
  for (const std::string& name : record.getMemberNames()) {
    outcomes[name] = OutcomeOf(record[name], full.isNull() ? nullptr : &full);
  }
  return outcomes;
}

}  // namespace

const std::map<std::string, std::string>& RecordedOutcomes(RecordedSet set) {
  static const std::map<std::string, std::string> kVariants = Read(RecordedSet::kFullPlanVariants);
  static const std::map<std::string, std::string> kCorpus = Read(RecordedSet::kCorpus);
  return set == RecordedSet::kFullPlanVariants ? kVariants : kCorpus;
}

void RewriteRecord(RecordedSet set, const std::map<std::string, std::string>& outcomes) {
  const auto fullCase = outcomes.find(std::string(kFullPlanCase));
  const std::optional<OutcomeParts> full =
      set == RecordedSet::kFullPlanVariants && fullCase != outcomes.end()
          ? std::optional(SplitOutcome(fullCase->second))
          : std::nullopt;
  Json::Value record(Json::objectValue);
  for (const auto& [name, outcome] : outcomes) {
    record[name] =
        EntryOf(SplitOutcome(outcome), name == kFullPlanCase || !full ? nullptr : &*full);
    const Json::Value* fullDocument = full ? &full->value : nullptr;
    if (OutcomeOf(record[name], fullDocument) != outcome) {
      throw std::runtime_error("the record would not give again the outcome of " + name);
    }
  }
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "  ";
  std::ofstream file(FileOf(set), std::ios::binary | std::ios::trunc);
  file << Json::writeString(writer, record) << '\n';
  if (!file.flush()) throw std::runtime_error("cannot write " + FileOf(set));
}

bool RewritingRecords() {
  const char* value = std::getenv(std::string(kRewriteSwitch).c_str());
  return value != nullptr && std::string_view(value) == "1";
}

std::optional<std::string> RecordedOutcomeOfInput(std::string_view input) {
  // The names of the inputs; where two are equal, either names the outcome of both.
  static const auto kNames = [] {
    std::map<std::string, std::pair<RecordedSet, std::string>, std::less<>> names;
    for (PlanCase& variant : FullPlanVariants()) {
      names.try_emplace(std::move(variant.input), RecordedSet::kFullPlanVariants, variant.name);
    }
    for (PlanCase& corpusCase : CorpusCases()) {
      names.try_emplace(std::move(corpusCase.input), RecordedSet::kCorpus, corpusCase.name);
    }
    return names;
  }();
  const auto named = kNames.find(input);
  if (named == kNames.end()) return {};
  const auto& outcomes = RecordedOutcomes(named->second.first);
  const auto outcome = outcomes.find(named->second.second);
  return outcome != outcomes.end() ? std::optional(outcome->second) : std::nullopt;
}

}  // namespace Testing
