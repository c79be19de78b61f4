/*
 * Builds and frees the links of an error chain. An ordinary record is one heap block: the object,
 * then a tail with its field slots, texts and name list, found by offset. The same code walks the
 * input twice, first without storage to learn the size, then to fill the block, so both passes
 * must advance alike. When the block can't be allocated, the makers hand out a reference to one
 * static record, so they return no null.
 */
#include "common/error/error_record.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "common/error/string_pool.h"
#include "common/errors.h"

namespace Common {
namespace {

constexpr const char* kModuleIdentity = ZQM_MODULE_IDENTITY;

// Appends to the storage behind a record. Without storage it only measures.
class TailWriter {
 public:
  // A null tail selects the measuring pass.
  explicit TailWriter(std::byte* tail) : tail_(tail) {}

  template <typename T>
  void Align() {
    // Rounds up to the next multiple: size 5 with an alignment of 2 becomes (5 + 1) / 2 * 2 = 6.
    // The offset counts from the tail, which itself starts aligned behind the object.
    size_ = (size_ + alignof(T) - 1) / alignof(T) * alignof(T);
  }

  template <typename T>
  void Put(const T& value) {
    PutAt(size_, value);
    // Grows in the measuring pass too, or the two passes would disagree on every later offset.
    size_ += sizeof value;
  }

  template <typename T>
  void PutAt(std::size_t offset, const T& value) {
    if (tail_ != nullptr) std::memcpy(tail_ + offset, &value, sizeof value);
  }

  // Appends the text as `Stored` units and a terminator, and returns its offset.
  template <typename Stored, typename Char>
  std::size_t PutText(std::basic_string_view<Char> text) {
    // Must come before the offset is taken, or the offset would point at the padding.
    Align<Stored>();
    const std::size_t offset = size_;
    // Going through the unsigned type keeps the upper half of the byte range: 0xE9 becomes 0x00E9,
    // where a signed char would give 0xFFE9.
    for (const Char unit : text) Put<Stored>(static_cast<std::make_unsigned_t<Char>>(unit));
    Put<Stored>(0);
    return offset;
  }

  void Skip(std::size_t bytes) { size_ += bytes; }
  std::size_t Size() const { return size_; }

 private:
  std::byte* tail_;
  std::size_t size_ = 0;
};

// The last name before the parameters, without its template arguments. A blank ends a return type
// and "::" a scope; an operator keeps its symbol, and a group in parentheses before any name is a
// scope such as "(anonymous namespace)".
std::string PlainName(std::string_view function) {
  // For "void Http::LogError(int)", the blank drops "void", the colons drop "Http", and the
  // parenthesis ends the scan with "LogError".
  constexpr std::string_view kOperator = "operator";
  constexpr std::string_view kCall = "()";
  std::string name;
  int templateDepth = 0;
  for (std::size_t i = 0; i < function.size(); ++i) {
    const char c = function[i];
    // After "operator" a '<' belongs to the symbol, as in "operator<", and opens no template
    // arguments.
    if (c == '<' && name != kOperator) {
      ++templateDepth;
    } else if (c == '>' && templateDepth > 0) {
      --templateDepth;
    } else if (templateDepth > 0) {
      // Blanks and colons in template arguments are passed over here, so "Apply<Kind, Value>"
      // keeps "Apply".
      continue;
    } else if (name == kOperator) {
      // In "operator()(int)" the first pair of parentheses is the symbol, so the search for the
      // parameters starts behind it.
      const bool isCall = function.compare(i, kCall.size(), kCall) == 0;
      const std::size_t end = function.find('(', isCall ? i + kCall.size() : i);
      name += function.substr(i, end - i);
      if (end == std::string_view::npos) break;
      // The loop's increment then lands on the '(' of the parameters, which ends the scan.
      i = end - 1;
    } else if (c == '(' && !name.empty()) {
      break;
    } else if (c == '(') {
      i = function.find(')', i);
      // An unclosed group leaves the name empty, and PlainFunctionName then keeps the given one.
      if (i == std::string_view::npos) break;
    } else if (c == ' ' || c == ':') {
      name.clear();
    } else {
      name += c;
    }
  }
  return name;
}

}  // namespace

const char* PlainFunctionName(const char* function) noexcept {
  if (function == nullptr) return function;
  const std::string_view given(function);
  // A name without any of these characters has nothing to strip, so the usual short name costs no
  // allocation and no lock.
  if (given.find_first_of("<>(): ") == std::string_view::npos) return function;
  try {
    const std::string plain = PlainName(given);
    // The record stores only the pointer, so a shortened name must outlive this local string.
    return plain.empty() || plain == given ? function : ErrorStringPool::Intern(plain);
  } catch (const std::bad_alloc&) {
    return function;
  }
}

namespace {

// The kind of all records but the out-of-memory one. Its field slots, texts and name list follow it
// in the same allocation and are found by offset, so a copy of the bytes is a clone.
class PackedRecord final : public ErrorRecord {
 public:
  static ErrorRecord* Create(ErrorCode code, ErrorText text, std::span<const ErrorField> fields,
                             LineTag where, bool listModule) noexcept {
    // Measures only; the layout it returns is used for its size.
    const std::size_t tailSize = WriteTail(nullptr, text, fields, listModule).tailSize;
    PackedRecord* record = Allocate(code, where, tailSize);
    if (record == nullptr) return OutOfMemory();
    record->layout_ = WriteTail(record->Tail(), text, fields, listModule);
    return record;
  }

  // The block is larger than the object and came from the raw operator new, so the destructor and
  // the release are separate steps. A plain delete could pass on the size of the object alone.
  void Destroy() noexcept override {
    this->~PackedRecord();
    ::operator delete(this);
  }

  ErrorRecord* Clone() const noexcept override {
    PackedRecord* clone = Allocate(GetCode(), GetLineTag(), layout_.tailSize);
    if (clone == nullptr) return nullptr;
    // Offsets count from the start of the tail, so they hold in the clone unchanged. A bundle text
    // stays shared by pointer.
    clone->layout_ = layout_;
    std::memcpy(clone->Tail(), At<std::byte>(0), layout_.tailSize);
    return clone;
  }

  String GetText() const override {
    return layout_.bundleText != nullptr ? layout_.bundleText : At<char16_t>(layout_.text);
  }

  std::int64_t GetNumber(std::string_view name) const override {
    const Slot* slot = Find(name, Type::Number);
    // Undoes the cast made when the field was stored, so a negative number comes back intact.
    return slot != nullptr ? static_cast<std::int64_t>(slot->value) : 0;
  }

  const char* GetString(std::string_view name) const override {
    if (const Slot* slot = Find(name, Type::Narrow)) return At<char>(slot->value);
    // The module name has no slot. It is answered here, after a caller's own narrow field of that
    // name.
    return layout_.listsModule && name == kModuleField ? kModuleIdentity : nullptr;
  }

  const char16_t* GetWideString(std::string_view name) const override {
    const Slot* slot = Find(name, Type::Wide);
    return slot != nullptr ? At<char16_t>(slot->value) : nullptr;
  }

  const char* GetFieldNames() const override { return At<char>(layout_.names); }

 private:
  enum class Type : std::uint32_t { Number, Narrow, Wide };

  struct Slot {
    std::uint64_t value;  // The number, or the offset of the text.
    // The offset of the name in the tail. With the type it fills the slot to 16 bytes without
    // padding.
    std::uint32_t name;
    Type type;
  };

  struct Layout {
    const char16_t* bundleText = nullptr;  // Translated texts are not copied.
    // Counts only while bundleText is null.
    std::size_t text = 0;
    std::size_t names = 0;
    std::size_t slotCount = 0;
    std::size_t tailSize = 0;
    bool listsModule = false;
  };

  using ErrorRecord::ErrorRecord;

  static PackedRecord* Allocate(ErrorCode code, LineTag where, std::size_t tailSize) {
    void* memory = ::operator new(sizeof(PackedRecord) + tailSize, std::nothrow);
    return memory != nullptr ? new (memory) PackedRecord(code, where) : nullptr;
  }

  static Slot WriteField(TailWriter& out, const ErrorField& field) {
    const auto name = static_cast<std::uint32_t>(out.PutText<char>(field.name));
    if (const auto* narrow = std::get_if<std::string_view>(&field.value)) {
      return {out.PutText<char>(*narrow), name, Type::Narrow};
    }
    if (const auto* wide = std::get_if<StringView>(&field.value)) {
      return {out.PutText<char16_t>(*wide), name, Type::Wide};
    }
    return {static_cast<std::uint64_t>(std::get<std::int64_t>(field.value)), name, Type::Number};
  }

  static Layout WriteTail(std::byte* tail, ErrorText text, std::span<const ErrorField> fields,
                          bool listModule) {
    Layout layout{.slotCount = fields.size(), .listsModule = listModule};
    TailWriter out(tail);
    // Reserves the slots at offset 0, where the alignment of the tail serves them. With two fields
    // they take bytes 0 to 31, and the first name starts at 32.
    out.Skip(fields.size() * sizeof(Slot));
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // WriteField runs first and appends the name and any text; the slot that it returns then
      // goes into the reserved place.
      out.PutAt(i * sizeof(Slot), WriteField(out, fields[i]));
    }

    if (IsInTextBundle(text.Wide().data())) {
      layout.bundleText = text.Wide().data();
    } else {
      // An empty text that gets here is stored as a lone terminator, so GetText still finds a
      // string.
      layout.text = text.Wide().empty() ? out.PutText<char16_t>(text.Narrow())
                                        : out.PutText<char16_t>(text.Wide());
    }

    layout.names = out.Size();
    const auto listName = [&](std::string_view name) {
      // The size differs from the start of the list once a name is written, so the first gets no
      // comma: "path", "size" and the module give "path,size,$module".
      if (out.Size() != layout.names) out.Put(',');
      for (const char c : name) out.Put(c);
    };
    for (const ErrorField& field : fields) listName(field.name);
    if (listModule) listName(kModuleField);
    out.Put('\0');

    layout.tailSize = out.Size();
    return layout;
  }

  std::byte* Tail() { return reinterpret_cast<std::byte*>(this + 1); }

  template <typename T>
  const T* At(std::size_t offset) const {
    // Nothing is checked here: the offset must come from the layout or a slot, and T must be the
    // type written there.
    return reinterpret_cast<const T*>(reinterpret_cast<const std::byte*>(this + 1) + offset);
  }

  // The first field of that name decides, also when it has another type.
  const Slot* Find(std::string_view name, Type type) const {
    for (const Slot& slot : std::span(At<Slot>(0), layout_.slotCount)) {
      if (name == At<char>(slot.name)) return slot.type == type ? &slot : nullptr;
    }
    return nullptr;
  }

  Layout layout_;
};

// Needs no allocation: the code is fixed, there is no location or text, and the module is the only
// field.
class OutOfMemoryRecord final : public ErrorRecord {
 public:
  constexpr OutOfMemoryRecord() : ErrorRecord(kOutOfMemory, {}) {}

  // Never called: the record keeps its first reference for good.
  void Destroy() noexcept override {}
  ErrorRecord* Clone() const noexcept override {
    // The static record is shared, so a clone must be a new one. Getting this same record back
    // means that memory is still exhausted.
    ErrorRecord* clone = Create(kOutOfMemory, {}, {}, {});
    return clone != this ? clone : nullptr;
  }
  String GetText() const override { return {}; }
  std::int64_t GetNumber(std::string_view) const override { return 0; }
  const char* GetString(std::string_view name) const override {
    return name == kModuleField ? kModuleIdentity : nullptr;
  }
  const char16_t* GetWideString(std::string_view) const override { return nullptr; }
  const char* GetFieldNames() const override { return kModuleField.data(); }
};

}  // namespace

ErrorRecord* ErrorRecord::Create(ErrorCode code, ErrorText text, std::span<const ErrorField> fields,
                                 LineTag where) noexcept {
  where.function = PlainFunctionName(where.function);
  return PackedRecord::Create(code, text, fields, where, /*listModule=*/true);
}

ErrorRecord* ErrorRecord::CreateVerbatim(ErrorCode code, ErrorText text,
                                         std::span<const ErrorField> fields,
                                         LineTag where) noexcept {
  return PackedRecord::Create(code, text, fields, where, /*listModule=*/false);
}

ErrorRecord* ErrorRecord::OutOfMemory() noexcept {
  // Initialised at compile time, so the first use needs neither memory nor a guard. Its initial
  // reference is never handed out, which keeps the count above zero.
  static constinit OutOfMemoryRecord record;
  return AddReference(&record);
}

// Loops instead of recursing, so a long chain needs no deep stack. It stops at the first record
// that someone else still holds: if the cause has two references, the head is freed, the cause
// drops to one, and the rest stays.
void ErrorRecord::ReleaseChain(ErrorRecord* record) noexcept {
  while (record != nullptr && record->references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // Read before Destroy, which frees the memory that holds it.
    ErrorRecord* cause = record->cause_;
    record->Destroy();
    record = cause;
  }
}

}  // namespace Common
