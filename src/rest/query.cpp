/*
 * Builds queries for the object store and reads their rows while the caller waits. A type pattern
 * goes to ReadRows as it is, or first through MakeMaskedQuery when few properties are needed.
 */
#include "rest/query.h"

#include "dml/readers/unit_reader.h"
#include "dml/view/options.h"
#include "por/query/constraints.h"

namespace ZqmRestApi {

Por::Unit MakeTypePattern(std::string_view typeName) {
  Por::Unit pattern;
  pattern.Apply(Por::Is(typeName));
  return pattern;
}

Dml::ViewSpec MakeMaskedQuery(const Por::ConstUnit& pattern,
                              const std::vector<std::string_view>& paths) {
  Por::Unit mask;
  // Nil gives the path a place in the mask without giving it a value.
  for (const std::string_view path : paths) mask.Get(path).SetNil();
  return Dml::WithMask(Dml::ViewSpec(pattern.GetUnitPtr()), mask.Copy(), mask.GetFactory());
}

std::vector<Por::ConstUnit> ReadRows(const Runtime::ServiceHolder& services,
                                     const Dml::ViewSpec& view, Common::LineTag where) {
  Dml::UnitReader reader(services.GetPostOffice(), services.GetUnitFactory());
  const Dml::UnitReader::Units rows = reader.ReadSync(where, view);
  return std::vector<Por::ConstUnit>(rows.begin(), rows.end());
}

std::vector<Por::ConstUnit> ReadRows(const Runtime::ServiceHolder& services,
                                     const Por::ConstUnit& pattern, Common::LineTag where) {
  // Passes the caller's line on; left to its default, the tag would name this line instead.
  return ReadRows(services, Dml::ViewSpec(pattern.GetUnitPtr()), where);
}

}  // namespace ZqmRestApi
