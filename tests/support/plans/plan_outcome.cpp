/*
 * Turns the conversion of a plan into one text, a word for the kind and then the content, so that
 * results compare as plain strings. Both conversions run as a lambda inside one template, which
 * catches what they throw, so a failure becomes text too. Splitting undoes joining, and proves it
 * by joining its parts again.
 */
#include "tests/support/plans/plan_outcome.h"

#include <stdexcept>

#include <json/writer.h>

#include "http/error_response.h"
#include "json/strict.h"
#include "rest/plans/plan_converter.h"

namespace Testing {
namespace {

constexpr std::string_view kException = "exception";

// A lookup on a mutable value inserts a null where "suberror" is missing. That null ends the
// recursion, and it stays in the text of the innermost record.
void DropLineTags(Json::Value& record) {
  if (!record.isObject()) return;
  record.removeMember("linetag");
  DropLineTags(record["suberror"]);
}

// The library's own writer, which the plug-in's compact writer stands in for.
std::string WriteWithTheLibrary(const Json::Value& value) {
  return Json::FastWriter().write(value);
}

// The text of the conversion, or the outcome of its failure.
template <typename Convert>
std::string Outcome(const Convert& convert) {
  try {
    return "document " + convert();
  } catch (const Common::Error& error) {
    Json::Value document = Http::ErrorToJson(error);
    DropLineTags(document["origin"]);
    return JoinOutcome({"error", document});
  } catch (const std::exception& error) {
    return JoinOutcome({std::string(kException), error.what()});
  }
}

}  // namespace

std::string PlanTextOutcome(const Por::ConstUnit& plan) {
  return Outcome([&] {
    std::string text;
    ZqmRestApi::WriteProtectionPlan(plan, text);
    // FastWriter ends its text with a newline, so one is added here to keep both outcomes
    // comparable.
    return text + '\n';
  });
}

std::string PlanOutcome(const Por::ConstUnit& plan) {
  return Outcome([&] {
    return WriteWithTheLibrary(ZqmRestApi::ToJson(ZqmRestApi::WriteProtectionPlan, plan));
  });
}

std::string JoinOutcome(const OutcomeParts& parts) {
  const std::string text =
      parts.kind == kException ? parts.value.asString() : WriteWithTheLibrary(parts.value);
  return parts.kind + ' ' + text;
}

OutcomeParts SplitOutcome(std::string_view outcome) {
  const std::size_t space = outcome.find(' ');
  OutcomeParts parts{std::string(outcome.substr(0, space)), {}};
  // Without a space, kind and rest are both the whole text, so the joined parts come out longer
  // than the outcome and the check below throws.
  const std::string_view rest = outcome.substr(space == std::string_view::npos ? 0 : space + 1);
  if (parts.kind == kException) {
    parts.value = std::string(rest);
  } else if (!StrictJson::Parse(rest, parts.value)) {
    parts.value = Json::Value();
  }
  if (JoinOutcome(parts) != outcome) {
    throw std::runtime_error("an outcome that its parts do not give again: " +
                             std::string(outcome));
  }
  return parts;
}

}  // namespace Testing
