// The options of a view. Each With function returns a view with the same pattern and a changed copy
// of the options. It throws Por::kTypeMismatch when the options are no composite, or already hold
// its option with a value of another kind.
#pragma once

#include "dml/view/view_spec.h"
#include "por/model/factory.h"

namespace Dml {

// The names that the store knows.
namespace Option {

inline constexpr Por::Title kMask = "Mask";               // A composite of what to deliver.
inline constexpr Por::Title kLimit = "LimitOptions";      // A dword: the most rows to deliver.
inline constexpr Por::Title kSorting = "SortingOptions";  // An array of sort keys.
inline constexpr Por::Title kFullObjectNotifications = "FullObjectNotifications";  // A boolean.

// A sort key leads through first properties to a leaf, which carries one of these two flags.
inline constexpr Por::Title kAscending = "Ascending ";  // The blank is part of the name.
inline constexpr Por::Title kDescending = "Descending";
// The property by which every object can be sorted.
inline constexpr Por::Title kTimeStamp = "DmlTimeStamp";

// A composite. It asks for one row in place of the objects: its template with the dword value.
inline constexpr Por::Title kCounter = "Counter";
inline constexpr Por::Title kCounterTemplate = "CounterObjectTemplate";
inline constexpr Por::Title kCounterValue = "CounterValue";

}  // namespace Option

ViewSpec WithMask(const ViewSpec& view, Por::Construction::UnitPtr mask,
                  const Por::Construction::UnitFactory& factory);
ViewSpec WithLimit(const ViewSpec& view, unsigned int limit,
                   const Por::Construction::UnitFactory& factory);
// These two append a sort key. A path that ends in an array or a composite adds nothing.
ViewSpec WithDescendingSort(const ViewSpec& view, const Por::View::Unit& path,
                            const Por::Construction::UnitFactory& factory);
ViewSpec WithTimeStampSort(const ViewSpec& view, const Por::Construction::UnitFactory& factory);
ViewSpec WithFullObjectNotifications(const ViewSpec& view,
                                     const Por::Construction::UnitFactory& factory);
ViewSpec WithCounter(const ViewSpec& view, const Por::Construction::UnitFactory& factory);

// Sets a counter whose template is a new random "ID".
void AddCounter(Por::Construction::Unit& options, const Por::Construction::UnitFactory& factory);
// Throws kNoObjectKey, and changes nothing, for a template without a key.
void SetCounter(Por::Construction::Unit& options, const Por::View::Unit& counterTemplate,
                const Por::Construction::UnitFactory& factory);
bool HasCounter(const Por::View::Unit& options);
// 0 for a row without a dword Option::kCounterValue.
unsigned int GetCounterValue(const Por::View::Unit& row);

}  // namespace Dml
