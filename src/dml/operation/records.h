// The changes that ObjectRegistry::Register carries out. It is a record's unit that travels; each
// one is a Definition as well as of its own type.
//
// A record follows the rule of the unit it is bound to: any thread may read it while none changes
// it.
#pragma once

#include <memory>

#include "por/object/data_class.h"

namespace Dml::Operation {

// The records' properties. One that was never set carries Por::kNilMarker.
inline constexpr char kId[] = "ID";
inline constexpr char kObject[] = "Object";
inline constexpr char kKey[] = "Key";
inline constexpr char kPatch[] = "Patch";
inline constexpr char kPattern[] = "Pattern";
inline constexpr char kOptions[] = "Options";
inline constexpr char kOperations[] = "Operations";

class Definition : public Por::DataClass<Definition> {
 public:
  using DataClass::DataClass;
  static const Schema kSchema;

  void SetID(const Common::Guid& id) { SetField(kId, id); }
};

// Deletes the matching objects, within the sorting and the limit of the options.
class DeleteByPattern : public Por::DataClass<DeleteByPattern, Definition> {
 public:
  using DataClass::DataClass;
  static const Schema kSchema;

  // Both store a copy. Null gives an empty composite, which as a pattern matches every object.
  void SetPattern(const std::shared_ptr<const Por::View::Unit>& pattern) {
    SetUntyped(kPattern, pattern.get());
  }
  void SetOptions(const std::shared_ptr<const Por::View::Unit>& options) {
    SetUntyped(kOptions, options.get());
  }
};

// The plug-in sends none of the others; they exist so that they can be built by type name.

struct CreateObject : Por::DataClass<CreateObject, Definition> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct UpdateObject : Por::DataClass<UpdateObject, Definition> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct DeleteObject : Por::DataClass<DeleteObject, Definition> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct UpdateByPattern : Por::DataClass<UpdateByPattern, Definition> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct StoreOrUpdate : Por::DataClass<StoreOrUpdate, Definition> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct StoreOrConsolidate : Por::DataClass<StoreOrConsolidate, Definition> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct CreateIfNotExist : Por::DataClass<CreateIfNotExist, Definition> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct ConsolidateIfExists : Por::DataClass<ConsolidateIfExists, Definition> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct BatchOperation : Por::DataClass<BatchOperation, Definition> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

}  // namespace Dml::Operation
