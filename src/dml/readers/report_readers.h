// Ready-made report readers. Each serves one report at a time: the store calls Read on its own
// threads, one row after another, and the reader's owner looks at the result once the report's job
// has completed.
#pragma once

#include <memory>

#include "dml/store/readers.h"
#include "dml/view/options.h"
#include "por/ops/basic_operations.h"
#include "por/ops/copy.h"

namespace Dml {

// Lets a borrowed reader be handed to the store, which wants a shared one.
class ReportReaderDelegate final : public ReportReader {
 public:
  explicit ReportReaderDelegate(ReportReader& target) : target_(target) {}

  using ReportReader::Read;
  void Read(const Por::View::Unit& row) override { target_.Read(row); }

 private:
  ReportReader& target_;
};

// The base of a reader that lives on the stack or inside another object.
class WrappedReportReader : public ReportReader {
 public:
  // Does not own the reader, which must outlive every job that was given the handle.
  const std::shared_ptr<ReportReader>& GetHandle() const { return handle_; }

 private:
  const std::shared_ptr<ReportReader> handle_ = std::make_shared<ReportReaderDelegate>(*this);
};

// Keeps a copy of the first row in the target, and counts all rows.
template <typename Target = Por::Construction::UnitPtr>
class SingleObjectReader final : public ReportReader, private Por::Util::BasicOperations {
 public:
  SingleObjectReader(const Por::Construction::UnitFactory* factory, Target& target)
      : BasicOperations(factory), target_(target) {}

  using ReportReader::Read;
  void Read(const Por::View::Unit& row) override {
    if (count_++ == 0) target_ = Por::Util::CopyUnit(row, GetUnitFactory());
  }

  unsigned int GetCount() const { return count_; }

 private:
  Target& target_;
  unsigned int count_ = 0;
};

// Sets the target to 0, and then to the value of each counter row.
class CounterReader final : public ReportReader {
 public:
  explicit CounterReader(unsigned int& target) : target_(target) { target_ = 0; }

  using ReportReader::Read;
  void Read(const Por::View::Unit& row) override { target_ = GetCounterValue(row); }

 private:
  unsigned int& target_;
};

}  // namespace Dml
