#include "por/builder/blob_walking_route.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "common/error/flat_form.h"
#include "common/text/hex.h"
#include "por/builder/messages.h"
#include "por/builder/unit_accumulator.h"
#include "por/builder/unit_building_walker.h"
#include "por/model/module_error.h"

namespace Por::Util {
namespace {

static_assert(std::endian::native == std::endian::little, "Payloads are copied as they lie.");

// The opcode of a value is its kind.
enum Opcode : Byte {
  kNil = 0,
  kBeginUnit = 'U',
  kEndUnit = 'E',
  kComposite = 'C',
  kArray = 'A',
  kProperty = 'P',
  kTrait = 'T',
};

using Length = std::uint32_t;

template <typename T>
concept Sequence = std::same_as<T, Blob> || std::same_as<T, Common::String>;

// Each Read is false when the bytes that are left do not hold such a value.
class RouteReader {
 public:
  explicit RouteReader(std::span<const Byte> bytes) : rest_(bytes) {}

  std::size_t BytesLeft() const { return rest_.size(); }

  bool ReadString(Common::String& text) { return Read(text); }

  // False, without an event, for a bad record.
  bool ReplayRecord(UnitWalker& walker) {
    Byte opcode = 0;
    if (!Read(opcode)) return false;
    switch (opcode) {
      case kNil:
        walker.Nil();
        return true;
      case kBeginUnit:
        walker.BeginUnit();
        return true;
      case kEndUnit:
        walker.EndUnit();
        return true;
      case kComposite:
        walker.BeginUnit();
        walker.Composite();
        return true;
      case kArray:
        walker.Array();
        return true;
      case kProperty:
        return ReplayName(walker, &UnitWalker::Property);
      case kTrait:
        return ReplayName(walker, &UnitWalker::Trait);
      default:
        return ReplayRouteValue(walker, static_cast<Kind>(opcode));
    }
  }

 private:
  bool ReplayName(UnitWalker& walker, void (UnitWalker::*event)(const Title&)) {
    Byte unused = 0;
    Common::String name;
    if (!Read(unused) || !Read(name)) return false;
    (walker.*event)(name);
    return true;
  }

  bool ReplayRouteValue(UnitWalker& walker, Kind kind) {
    bool complete = false;
    WithDefaultValue(kind, [&](auto& value) {
      complete = Read(value);
      if (complete) SendValueEvent(walker, value);
    });
    return complete;
  }

  bool ReadBytes(void* out, std::size_t size) {
    if (size > rest_.size()) return false;
    if (size != 0) std::memcpy(out, rest_.data(), size);
    rest_ = rest_.subspan(size);
    return true;
  }

  template <typename T>
  bool Read(T& value) {
    return ReadBytes(&value, sizeof value);
  }

  template <Sequence T>
  bool Read(T& value) {
    constexpr std::size_t kItemSize = sizeof(typename T::value_type);
    Length size = 0;
    if (!Read(size) || size > rest_.size() || size % kItemSize != 0) return false;
    value.resize(size / kItemSize);
    return ReadBytes(value.data(), size);
  }

  bool Read(bool& value) {
    Byte byte = 0;
    const bool complete = Read(byte);
    value = byte != 0;
    return complete;
  }

  bool Read(Common::Error& value) {
    Blob flatForm;
    const bool complete = Read(flatForm);
    value = Common::DeserializeError(flatForm);
    return complete;
  }

  std::span<const Byte> rest_;
};

class RouteWriter final : public ValueEventReceiver<UnitWalker, RouteWriter> {
 public:
  // Needs no record: the name or the value begins the unit.
  void BeginUnit() override {
    constexpr std::size_t kMaxDepth = UnitAccumulator::kMaxDepth;
    if (++depth_ > kMaxDepth) {
      throw Common::Error(kBadRoute, FormatMessage(BuilderTooDeepKey, kMaxDepth));
    }
  }
  void EndUnit() override {
    --depth_;
    Write(kEndUnit);
  }
  void Property(const Title& name) override { WriteName(kProperty, name); }
  void Trait(const Title& name) override { WriteName(kTrait, name); }
  void Nil() override { Write(kNil); }
  void Array() override { Write(kArray); }
  void Composite() override { Write(kComposite); }

  template <typename T>
  void OnValue(const T& value) {
    Write(static_cast<Por::Byte>(kKindOf<T>));
    Write(value);
  }

  Por::Blob TakeBytes() { return std::move(bytes_); }

 private:
  void WriteName(Opcode opcode, const Title& name) {
    Write(opcode);
    Write(Por::Byte{0});
    Write(name.ToString());
  }

  void WriteBytes(const void* data, std::size_t size) {
    const auto* first = static_cast<const Por::Byte*>(data);
    bytes_.insert(bytes_.end(), first, first + size);
  }

  template <typename T>
  void Write(const T& value) {
    WriteBytes(&value, sizeof value);
  }

  template <Sequence T>
  void Write(const T& value) {
    const std::size_t size = std::span(value).size_bytes();
    if (!std::in_range<Length>(size)) {
      throw Common::Error(kBadRoute, FormatMessage(RouteValueTooLongKey, size));
    }
    Write(static_cast<Length>(size));
    WriteBytes(value.data(), size);
  }

  void Write(const Common::Error& value) { Write(Common::SerializeErrorToBytes(value)); }

  Por::Blob bytes_;
  std::size_t depth_ = 0;
};

Common::String MakeBadRouteError(std::span<const Byte> route, std::size_t offset) {
  std::string dump;
  Common::AppendHexBytes(dump, route);
  return FormatMessage(BadRouteKey, dump, offset);
}

[[noreturn]] void ThrowBadRoute(std::span<const Byte> route, std::size_t offset,
                                Common::LineTag where = Common::LineTag::Here()) {
  throw Common::Error(kBadRoute, MakeBadRouteError(route, offset), where);
}

// What is left of the route after the position, which must not lie beyond its end.
RouteReader ReaderAt(std::span<const Byte> route, std::size_t position) {
  if (position > route.size()) ThrowBadRoute(route, position);
  return RouteReader(route.subspan(position));
}

}  // namespace

bool ReplayRouteValue(std::span<const Byte> route, std::size_t& position, UnitWalker& walker) {
  RouteReader reader = ReaderAt(route, position);
  if (position == route.size() || route[position] > static_cast<Byte>(Kind::Error)) return false;
  if (!reader.ReplayRecord(walker)) ThrowBadRoute(route, position);
  position = route.size() - reader.BytesLeft();
  return true;
}

Common::String ReadRouteString(std::span<const Byte> route, std::size_t& position) {
  RouteReader reader = ReaderAt(route, position);
  Common::String text;
  if (!reader.ReadString(text)) ThrowBadRoute(route, position);
  position = route.size() - reader.BytesLeft();
  return text;
}

void BlobWalkingRoute::Follow(UnitWalker& walker) const {
  walker.BeginUnit();
  for (RouteReader reader(bytes_); reader.BytesLeft() != 0;) {
    const std::size_t offset = bytes_.size() - reader.BytesLeft();
    if (!reader.ReplayRecord(walker)) ThrowBadRoute(bytes_, offset);
  }
}

Construction::UnitPtr BuildUnitFromRoute(std::span<const Byte> route,
                                         const Construction::UnitFactory& factory) {
  UnitAccumulator accumulator(factory);
  UnitBuildingWalker walker(accumulator);
  BlobWalkingRoute(route).Follow(walker);
  return accumulator.Release();
}

Blob WriteRoute(const View::Unit& unit) {
  RouteWriter writer;
  WalkValueFirstGuide guide;
  writer.BeginUnit();
  WalkHierarchy(unit, guide, writer);
  writer.EndUnit();
  return writer.TakeBytes();
}

}  // namespace Por::Util
