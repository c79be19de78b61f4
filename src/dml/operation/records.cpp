/*
 * Defines the schemas of the operation records, each with its type name and the properties it
 * adds. The derived records do not list `ID`, since they have it from Definition, the base of them
 * all.
 */
#include "dml/operation/records.h"

namespace Dml::Operation {

using Por::kUntyped;

// clang-format off
const Definition::Schema Definition::kSchema{u"Dml::Operation::Definition", {
    {kId, Por::Kind::Guid, {Por::kPrimaryKey}},
}};

const CreateObject::Schema CreateObject::kSchema{u"Dml::Operation::CreateObject", {
    {kObject, kUntyped},
}};

const UpdateObject::Schema UpdateObject::kSchema{u"Dml::Operation::UpdateObject", {
    {kKey, kUntyped},
    {kPatch, kUntyped},
}};

const DeleteObject::Schema DeleteObject::kSchema{u"Dml::Operation::DeleteObject", {
    {kKey, kUntyped},
}};

const UpdateByPattern::Schema UpdateByPattern::kSchema{u"Dml::Operation::UpdateByPattern", {
    {kPattern, kUntyped},
    {kPatch, kUntyped},
}};

// When the view has no options, MakeDeleteByPattern leaves `Options` unset, and it then carries
// the nil marker.
const DeleteByPattern::Schema DeleteByPattern::kSchema{u"Dml::Operation::DeleteByPattern", {
    {kPattern, kUntyped},
    {kOptions, kUntyped},
}};

// This record and the three after it have the same single property as CreateObject, so only the
// type name tells them apart.
const StoreOrUpdate::Schema StoreOrUpdate::kSchema{u"Dml::Operation::StoreOrUpdate", {
    {kObject, kUntyped},
}};

const StoreOrConsolidate::Schema StoreOrConsolidate::kSchema{
    u"Dml::Operation::StoreOrConsolidate", {
    {kObject, kUntyped},
}};

const CreateIfNotExist::Schema CreateIfNotExist::kSchema{u"Dml::Operation::CreateIfNotExist", {
    {kObject, kUntyped},
}};

const ConsolidateIfExists::Schema ConsolidateIfExists::kSchema{
    u"Dml::Operation::ConsolidateIfExists", {
    {kObject, kUntyped},
}};

// Unlike the other derived records, this one declares a kind for its property: an array, whose
// element type the schema leaves open.
const BatchOperation::Schema BatchOperation::kSchema{u"Dml::Operation::BatchOperation", {
    {kOperations, Por::Kind::Array},
}};
// clang-format on

}  // namespace Dml::Operation
