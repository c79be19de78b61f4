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
    if (!Succeeds([&] { unit = Por::Util::ConvertJsonToUnit(document); },
                  {Common::kInvalidUtf8, Por::kInvalidAccess})) {
      return;
    }
  } catch (const std::exception&) {
    return;  // A value of the wrong JSON type or range.
  }
  CheckUnit(unit.GetUnit());
}
