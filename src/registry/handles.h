// Open keys and values of the registry.
//
// Names are compared without regard to case and keep the case they were created with. A path is
// key names joined by backslashes. A null name or path throws std::invalid_argument. An out
// parameter is replaced only on success.
//
// A handle keeps its key file's content in memory. Changes reach the disk when the last handle into
// that file is released, where a failure can only be reported as an assertion, or at RegKey::Flush.
// Key and value handles are thread-safe; an iterator serves one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "common/error/error.h"
#include "common/non_copyable.h"
#include "common/text/string.h"

namespace Common {

class RegValue : NonCopyable {
 public:
  struct TypedBinary {
    std::uint32_t Type = 0;
    std::vector<std::uint8_t> Data;
    bool operator==(const TypedBinary&) const = default;
  };

  using TString = String;
  // Stored as lines: the empty list reads back as one empty string, and a last empty one is lost.
  using TMultiString = std::vector<String>;
  using Tdword = std::uint32_t;
  using Tqword = std::uint64_t;
  using TBinaryValue = std::vector<std::uint8_t>;
  using TTypedBinaryValue = TypedBinary;
  using Data = std::variant<TString, TMultiString, Tdword, Tqword, TBinaryValue, TTypedBinaryValue>;

  virtual ~RegValue() = default;
  virtual Error GetValue(Data& data) = 0;
  virtual Error SetValue(const Data& data) = 0;
  virtual Error GetName(String& name) = 0;
};

class RegKey : NonCopyable {
 public:
  // Starts on the first entry. When entries come or go meanwhile, it may repeat or miss some.
  template <typename Handle>
  class Iterator : NonCopyable {
   public:
    virtual ~Iterator() = default;
    virtual void Next() = 0;
    virtual bool IsValid() = 0;
    // Null when the entry cannot be opened; the walk can go on.
    virtual std::unique_ptr<Handle> Get() = 0;
  };
  using KeyIterator = Iterator<RegKey>;
  using ValueIterator = Iterator<RegValue>;

  virtual ~RegKey() = default;
  virtual Error GetName(String& name) = 0;

  // Null when the key has been deleted.
  virtual std::unique_ptr<ValueIterator> GetValueIterator() = 0;
  virtual std::unique_ptr<KeyIterator> GetKeyIterator() = 0;

  // Opens the value, or creates it as an empty string. A name with a backslash can be created, but
  // the other two never find it.
  virtual Error CreateValue(const char16_t* name, std::unique_ptr<RegValue>& value) = 0;
  virtual Error OpenValue(const char16_t* name, std::unique_ptr<RegValue>& value) = 0;
  virtual Error DeleteValue(const char16_t* name) = 0;

  // Opens the key, creating what is missing along the path.
  virtual Error CreateSubkey(const char16_t* path, std::unique_ptr<RegKey>& key) = 0;
  // Any failure on the way to the last key counts as kKeyNotFound.
  virtual Error OpenSubkey(const char16_t* path, std::unique_ptr<RegKey>& key) = 0;
  // Deletes the key with all below it. Handles to those stay safe, but find nothing and fail.
  virtual Error DeleteSubkey(const char16_t* path) = 0;
  Error DeleteSubkeyTree(const char16_t* path) { return DeleteSubkey(path); }

  // Writes back the file that holds this key, if it has changed. After a failure the file is as it
  // was, and only a further change makes a release or Flush try again.
  virtual Error Flush() = 0;
};

}  // namespace Common
