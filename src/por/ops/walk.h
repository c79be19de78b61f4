// A unit tree as a flat sequence of events, and other walks down a tree.
//
// A walker, guide or explorer serves one walk at a time, on the thread that walks.
#pragma once

#include <cstdint>

#include "por/model/visitors.h"

namespace Por {
namespace Util {

// Property and Trait name the unit that begins next. An array or composite has no closing event of
// its own: the EndUnit of its unit closes it.
class UnitWalker : Common::NonCopyable {
 public:
  virtual ~UnitWalker() = default;
  virtual void BeginUnit() = 0;
  virtual void EndUnit() = 0;
  virtual void Property(const Title& name) = 0;
  virtual void Trait(const Title& name) = 0;
  virtual void Nil() = 0;
  virtual void Boolean(bool value) = 0;
  virtual void Byte(Por::Byte value) = 0;
  virtual void SByte(Por::SByte value) = 0;
  virtual void Word(Por::Word value) = 0;
  virtual void SWord(Por::SWord value) = 0;
  virtual void DWord(Por::DWord value) = 0;
  virtual void SDWord(Por::SDWord value) = 0;
  virtual void QWord(Por::QWord value) = 0;
  virtual void SQWord(Por::SQWord value) = 0;
  virtual void Double(double value) = 0;
  virtual void Blob(const Por::Blob& value) = 0;
  virtual void Guid(const Common::Guid& value) = 0;
  virtual void String(const Common::String& value) = 0;
  virtual void Error(const Common::Error& value) = 0;
  virtual void Array() = 0;
  virtual void Composite() = 0;
};

// The two halves of one unit.
class TraitValueCrossroad : Common::NonCopyable {
 public:
  virtual ~TraitValueCrossroad() = default;
  // Without `descend`, an array or composite is reported without its contents.
  virtual void WalkValue(bool descend) = 0;
  virtual void WalkTraits() = 0;
};

// Decides for each unit which halves are reported, and in which order.
class TraitValueGuide : Common::NonCopyable {
 public:
  virtual ~TraitValueGuide() = default;
  virtual void Guide(TraitValueCrossroad& crossroad) = 0;
};

class WalkValueFirstGuide final : public TraitValueGuide {
 public:
  void Guide(TraitValueCrossroad& crossroad) override;
};

// Every unit below is wrapped in BeginUnit and EndUnit; the given one is not.
void WalkHierarchy(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker);

}  // namespace Util

// Follows the first property of nested composites for as long as there is one.
Construction::Unit* FindFirstLeaf(Construction::Unit* unit);

namespace Construction {

// Goes depth first through arrays and composites, but not into traits. A derived class overrides
// Process for a unit and calls this one to descend.
class BaseUnitExplorer : public ItemProcessor<Unit>,
                         public NullVisitor,
                         public ItemProcessor<Property> {
 public:
  bool Process(Unit& unit) override;
  bool Process(Property& property) override;
  using NullVisitor::Visit;
  void Visit(ArrayValue& array) override;
  void Visit(CompositeValue& composite) override;
  // True skips the rest of the array.
  virtual bool VisitElement(std::uint32_t index, Unit& element);
};

}  // namespace Construction
}  // namespace Por
