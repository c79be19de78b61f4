// What the options of a view do to the rows that its pattern selects. Unknown options are ignored.
#pragma once

#include <vector>

#include "dml/view/view_spec.h"
#include "host/store/object_table.h"

namespace Host {

// Null when the view has no such option.
const Por::View::Unit* FindOption(const Dml::ViewSpec& view, const Por::Title& name);

// Objects that lack a sort key come last. Ties keep the order of creation, except that a sort which
// begins descending puts the later write first.
void SortAndLimit(std::vector<Row>& rows, const Dml::ViewSpec& view);

// What the view's mask selects of the object, with its "ID" and traits. Without a mask, the object.
Object ApplyMask(const Object& object, const Dml::ViewSpec& view);

// The answer to a report: the sorted, limited and masked objects, or the one row of a counter.
std::vector<Object> MakeReport(std::vector<Row> rows, const Dml::ViewSpec& view);

}  // namespace Host
