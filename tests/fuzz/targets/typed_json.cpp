// Input: a JSON text, plain or typed.

#include "common/errors.h"
#include "json/strict.h"
#include "por/errors.h"
#include "por/typed_json/json_to_unit.h"
#include "tests/fuzz/unit_checks.h"

void Fuzz::Run(std::string_view input) {
  Json::Value document;
  if (!StrictJson::Parse(input, document)) return;

  Por::Unit unit;
  try {
    // A member named as a path stores below what an earlier member made. Below an array, the store
    // first removes what the path names: an index beyond the end is out of range, and an element
    // is no property that can be removed.
    if (!Succeeds([&] { unit = Por::Util::ConvertJsonToUnit(document); },
                  {Common::kInvalidUtf8, Por::kInvalidAccess, Por::kIndexOutOfRange,
                   Por::kTypeMismatch})) {
      return;
    }
  } catch (const std::exception&) {
    return;  // A value of the wrong JSON type or range.
  }
  CheckUnit(unit.GetUnit());
}
