// The interfaces through which units show their contents. visit.h makes them out of lambdas.
//
// A processor, visitor or cursor is called on the thread that shows the contents, within that call.
#pragma once

#include <memory>
#include <utility>

#include "common/non_copyable.h"
#include "por/model/kind.h"

namespace Por {

// Is handed the items of a container. It must not change the container.
template <typename Item>
class ItemProcessor : Common::NonCopyable {
 public:
  virtual ~ItemProcessor() = default;
  // True stops the enumeration.
  virtual bool Process(Item& item) = 0;
};

// Is handed the value of a unit through the interface that `Layer` has for its kind.
template <typename Layer>
class UnitVisitor : Common::NonCopyable {
 public:
  template <typename T>
  using Scalar = typename Layer::template Scalar<T>;
  template <typename T>
  using Complex = typename Layer::template Complex<T>;

  virtual ~UnitVisitor() = default;
  virtual void Visit(typename Layer::Nil& value) = 0;
  virtual void Visit(Scalar<bool>& value) = 0;
  virtual void Visit(Scalar<Byte>& value) = 0;
  virtual void Visit(Scalar<SByte>& value) = 0;
  virtual void Visit(Scalar<Word>& value) = 0;
  virtual void Visit(Scalar<SWord>& value) = 0;
  virtual void Visit(Scalar<DWord>& value) = 0;
  virtual void Visit(Scalar<SDWord>& value) = 0;
  virtual void Visit(Scalar<QWord>& value) = 0;
  virtual void Visit(Scalar<SQWord>& value) = 0;
  virtual void Visit(Scalar<double>& value) = 0;
  virtual void Visit(Complex<Blob>& value) = 0;
  virtual void Visit(Complex<Common::Guid>& value) = 0;
  virtual void Visit(Complex<Common::String>& value) = 0;
  virtual void Visit(Complex<Common::Error>& value) = 0;
  virtual void Visit(typename Layer::Array& value) = 0;
  virtual void Visit(typename Layer::Composite& value) = 0;
};

// A position among the properties of a composite, shared by the copies of the iterator. It reads
// the composite live and must not outlive it.
template <typename Property>
class PropertyIterator {
 public:
  class Cursor : Common::NonCopyable {
   public:
    virtual ~Cursor() = default;
    virtual Property& GetCurrent() const = 0;
    virtual void Advance() = 0;
    virtual bool IsValid() const = 0;
  };

  explicit PropertyIterator(std::shared_ptr<Cursor> cursor) : cursor_(std::move(cursor)) {}

  // Only while IsValid.
  Property& GetCurrent() const { return cursor_->GetCurrent(); }
  // Does nothing at the end.
  void Advance() { cursor_->Advance(); }
  bool IsValid() const { return cursor_->IsValid(); }

 private:
  std::shared_ptr<Cursor> cursor_;
};

}  // namespace Por
