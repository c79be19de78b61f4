// The interfaces through which an object writes itself as nested subjects and typed values, and
// reads itself back in the same order. They fix no format. A writer or reader serves one object on
// one thread, and its operations throw Common::Error.
//
//   plain field   WriteValue under the field's name
//   structure     the field's subject around the inner fields
//   container     the field's subject around "vector" (or its kin) around one "item" per element
//   optional      the field's subject around "optional_type" around "is_null" and, if any, "value"
//   pointer       the field's subject around "shared_ptr" (or its kin) around "ptr_value"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/dynamic_caster.h"
#include "common/error/error.h"
#include "common/guid.h"
#include "common/non_copyable.h"
#include "por/serialize/subject_info.h"

namespace Serialization {

class Serializer : public Common::DynamicCasterImpl {
 public:
  // A std::string is UTF-8 and ends at its first NUL.
  virtual void WriteValue(const SubjectInfo& subject, bool value) = 0;
  virtual void WriteValue(const SubjectInfo& subject, unsigned char value) = 0;
  virtual void WriteValue(const SubjectInfo& subject, const Common::Guid& value) = 0;
  virtual void WriteValue(const SubjectInfo& subject, const Common::Error& value) = 0;
  virtual void WriteValue(const SubjectInfo& subject, const Common::String& value) = 0;
  virtual void WriteValue(const SubjectInfo& subject, unsigned int value) = 0;
  virtual void WriteValue(const SubjectInfo& subject, double value) = 0;
  virtual void WriteValue(const SubjectInfo& subject, unsigned long long value) = 0;
  virtual void WriteValue(const SubjectInfo& subject, int value) = 0;
  virtual void WriteValue(const SubjectInfo& subject, long long value) = 0;
  virtual void WriteValue(const SubjectInfo& subject, const std::string& value) = 0;
  virtual void WriteValue(const SubjectInfo& subject, short value) = 0;
  virtual void WriteValue(const SubjectInfo& subject, unsigned short value) = 0;
  virtual void WriteValue(const SubjectInfo& subject, const std::vector<unsigned char>& value) = 0;
  virtual void WriteValue(const SubjectInfo& subject, const SharedBlob& value) = 0;
  // A pointer would be written as a boolean.
  void WriteValue(const SubjectInfo& subject, const void* value) = delete;

  virtual void GetMetaInfo(std::vector<MetaInfoTrait>& list) = 0;
  virtual SharedBlob GetBlob() = 0;

  // The innermost open subject.
  virtual SubjectInfo GetCurrentSubject() = 0;
  virtual void BeginSubject(const SubjectInfo& subject) = 0;
  virtual void EndSubject(const SubjectInfo& subject) = 0;

  // Kept for the clients; the writer never reads it. Starts as 0.
  virtual void SetContextValue(std::uint64_t value) = 0;
  virtual std::uint64_t GetContextValue() = 0;
};

class Deserializer : public Common::DynamicCasterImpl {
 public:
  // The stored value must be of exactly the type asked for.
  virtual void ReadValue(const SubjectInfo& subject, bool& value) = 0;
  virtual void ReadValue(const SubjectInfo& subject, unsigned char& value) = 0;
  virtual void ReadValue(const SubjectInfo& subject, Common::Guid& value) = 0;
  virtual void ReadValue(const SubjectInfo& subject, Common::Error& value) = 0;
  virtual void ReadValue(const SubjectInfo& subject, Common::String& value) = 0;
  virtual void ReadValue(const SubjectInfo& subject, unsigned int& value) = 0;
  virtual void ReadValue(const SubjectInfo& subject, double& value) = 0;
  virtual void ReadValue(const SubjectInfo& subject, unsigned long long& value) = 0;
  virtual void ReadValue(const SubjectInfo& subject, int& value) = 0;
  virtual void ReadValue(const SubjectInfo& subject, long long& value) = 0;
  virtual void ReadValue(const SubjectInfo& subject, std::string& value) = 0;
  virtual void ReadValue(const SubjectInfo& subject, short& value) = 0;
  virtual void ReadValue(const SubjectInfo& subject, unsigned short& value) = 0;
  virtual void ReadValue(const SubjectInfo& subject, std::vector<unsigned char>& value) = 0;
  virtual void ReadValue(const SubjectInfo& subject, SharedBlob& value) = 0;

  virtual SubjectInfo GetCurrentSubject() = 0;
  virtual void BeginSubject(const SubjectInfo& subject) = 0;
  virtual void EndSubject(const SubjectInfo& subject) = 0;
  // The stored version of the current subject.
  virtual std::uint64_t GetSubjectVersion() = 0;
};

// Keeps a subject open until the end of the scope. An error in closing it is traced, not thrown.
template <typename Archive>
class BasicSubjectScope : Common::NonCopyable {
 public:
  BasicSubjectScope(Archive& archive, SubjectInfo subject);
  ~BasicSubjectScope();

  // Leaves the closing to the caller.
  void Release() { released_ = true; }

 private:
  Archive& archive_;
  SubjectInfo subject_;
  bool released_ = false;
};

using SubjectScope = BasicSubjectScope<Serializer>;
using ReadSubjectScope = BasicSubjectScope<Deserializer>;

// Once armed, gives the writer its former context value back at the end of the scope.
class ContextValueScope : Common::NonCopyable {
 public:
  explicit ContextValueScope(Serializer& writer)
      : writer_(writer), saved_(writer.GetContextValue()) {}
  ~ContextValueScope() {
    if (armed_) writer_.SetContextValue(saved_);
  }

  void Arm() { armed_ = true; }

 private:
  Serializer& writer_;
  std::uint64_t saved_;
  bool armed_ = false;
};

}  // namespace Serialization
