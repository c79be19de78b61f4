/*
 * Writes an error chain as a flat run of bytes and reads it back. The writer goes from the head to
 * the last cause. The reader takes values off the front of the input and accepts a record only
 * when it reaches the empty name that closes it. DeserializeError collects the accepted records
 * and links them from the last cause back to the head. While a record is being read, its names and
 * narrow texts are views into the input.
 */
#include "common/error/flat_form.h"

#include <bit>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>

#include "common/error/string_pool.h"
#include "common/text/utf8.h"

namespace Common {
namespace {

// Integers are copied as they lie in memory, which matches the little-endian form only on such a
// machine.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint8_t kVersion = 0x01;
constexpr char kNarrow = 'A';
constexpr char kWide = 'W';
constexpr char kNumber = 'N';
constexpr std::string_view kFileField = "$file";
constexpr std::string_view kFunctionField = "$func";
constexpr std::string_view kLineField = "$line";

class FlatWriter {
 public:
  explicit FlatWriter(Buffer& buffer) : buffer_(buffer) {}

  // The type of the argument sets the number of bytes, so it must have exactly the width that the
  // form prescribes.
  template <typename T>
  void Put(T value) {
    Write(&value, sizeof value);
  }

  void PutRecord(const Error& record) {
    const LineTag where = record.GetLineTag();
    Put<std::uint32_t>(record.GetCode());
    Put(where.tag);
    PutText(ConvertToUtf8(record.GetText()));
    for (const std::string_view name : record.ListFieldNames()) {
      // An empty name would be written as a lone zero byte, which the reader takes for the end of
      // the record.
      if (!name.empty()) PutField(name, record);
    }
    // Parts that the location lacks are left out and read back as null or 0.
    if (where.file != nullptr) PutTextField(kFileField, kNarrow, where.file);
    if (where.function != nullptr) PutTextField(kFunctionField, kNarrow, where.function);
    if (where.line != 0) PutNumberField(kLineField, where.line);
    Put('\0');
  }

 private:
  // After one failure the buffer is not called again, so nothing follows a gap.
  void Write(const void* data, std::size_t size) { good_ = good_ && buffer_.Write(data, size); }

  void PutText(std::string_view text) {
    Write(text.data(), text.size());
    Put('\0');
  }

  void PutField(std::string_view name, const Error& record) {
    // "$module" is listed and answered like a narrow field, so the module that made the error
    // travels along.
    if (const char* narrow = record.GetString(name)) {
      PutTextField(name, kNarrow, narrow);
    } else if (const char16_t* wide = record.GetWideString(name)) {
      PutTextField(name, kWide, ConvertToUtf8(wide));
    } else {
      PutNumberField(name, record.GetNumber(name));
    }
  }

  void PutTextField(std::string_view name, char type, std::string_view text) {
    PutText(name);
    Put(type);
    PutText(text);
  }

  void PutNumberField(std::string_view name, std::int64_t number) {
    PutText(name);
    Put(kNumber);
    Put(number);
  }

  Buffer& buffer_;
  bool good_ = true;
};

class FlatReader {
 public:
  explicit FlatReader(std::span<const std::uint8_t> bytes)
      : rest_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}

  template <typename T>
  bool Take(T& value) {
    // Too little input consumes nothing and leaves the value as it was.
    if (rest_.size() < sizeof value) return false;
    std::memcpy(&value, rest_.data(), sizeof value);
    rest_.remove_prefix(sizeof value);
    return true;
  }

  // The empty error at the end of the input or of its well-formed part.
  Error TakeRecord() {
    std::uint32_t code = 0;
    Record record;
    // The order is that of the bytes. Code 0 is refused because it means success, which could not
    // be a link of a chain.
    if (!Take(code) || code == 0 || !Take(record.where.tag) || !TakeWideText(record.text)) {
      return {};
    }
    for (std::string_view name; TakeText(name);) {
      // Only this exit yields a record. A bad field or a missing end drops all that was read of
      // it.
      if (name.empty()) return record.Finish(ErrorCode(code));
      if (!TakeField(name, record)) break;
    }
    return {};
  }

 private:
  struct Record {
    Error Finish(ErrorCode code) {
      // The record keeps only the pointers to file and function, so these need copies that outlive
      // the input. Interning waits until the record is complete, so a broken one adds nothing to
      // the pool.
      if (file) where.file = ErrorStringPool::Intern(*file);
      if (function) where.function = ErrorStringPool::Intern(*function);
      // Verbatim, so that the reading module does not list itself as the origin.
      return Error::Adopt(ErrorRecord::CreateVerbatim(code, text, fields, where));
    }

    LineTag where;
    std::optional<std::string_view> file;
    std::optional<std::string_view> function;
    String text;
    std::vector<ErrorField> fields;
    // A deque leaves its elements in place when it grows at the end. In a vector they could move,
    // and the views held by earlier fields would dangle.
    std::deque<String> wideValues;  // What the UTF-16 fields refer to.
  };

  bool TakeText(std::string_view& text) {
    // A text without its terminator is malformed, even when the input ends right after it.
    const std::size_t end = rest_.find('\0');
    if (end == std::string_view::npos) return false;
    text = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
    return true;
  }

  bool TakeWideText(String& text) {
    std::string_view bytes;
    return TakeText(bytes) && ConvertUtf8ToUtf16(text, bytes);
  }

  bool TakeField(std::string_view name, Record& record) {
    // A comma would make two names of one in the record's name list.
    char type = 0;
    if (name.find(',') != std::string_view::npos || !Take(type)) return false;

    // A value that is cut short fails this test, matches no other type below and ends in the
    // refusal. Reserved names count only with their own type: "$line" holding a text becomes an
    // ordinary field.
    if (std::int64_t number = 0; type == kNumber && Take(number)) {
      if (name == kLineField) {
        record.where.line = static_cast<std::uint32_t>(number);
      } else {
        record.fields.emplace_back(name, number);
      }
    } else if (std::string_view text; type == kNarrow && TakeText(text)) {
      if (name == kFileField) {
        record.file = text;
      } else if (name == kFunctionField) {
        record.function = text;
      } else {
        record.fields.emplace_back(name, text);
      }
    } else if (type == kWide && TakeWideText(record.wideValues.emplace_back())) {
      record.fields.emplace_back(name, record.wideValues.back());
    } else {
      return false;
    }
    return true;
  }

  std::string_view rest_;
};

}  // namespace

void SerializeError(Buffer& buffer, const Error& error) {
  FlatWriter writer(buffer);
  writer.Put(kVersion);
  // A success has no records, so its form is the version byte alone.
  for (Error record = error; record.IsFailure(); record = record.GetCause()) {
    writer.PutRecord(record);
  }
}

std::vector<std::uint8_t> SerializeErrorToBytes(const Error& error) {
  DynamicBuffer buffer;
  SerializeError(buffer, error);
  return buffer.TakeBytes();
}

Error DeserializeError(std::span<const std::uint8_t> bytes) {
  FlatReader reader(bytes);
  if (std::uint8_t version = 0; !reader.Take(version) || version != kVersion) return {};

  std::vector<Error> records;
  for (Error record = reader.TakeRecord(); record.IsFailure(); record = reader.TakeRecord()) {
    records.push_back(std::move(record));
  }
  Error chain;
  // Runs from the back, because a record needs its finished cause: for A, B, C it takes C, gives
  // it to B, and gives that to A.
  for (; !records.empty(); records.pop_back()) chain = std::move(records.back()).WithReason(chain);
  return chain;
}

}  // namespace Common
