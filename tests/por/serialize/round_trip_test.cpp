// Each case states a value and the unit that stands for it, and is run in both directions.
#include <gtest/gtest.h>

#include "por/serialize/por_deserializer.h"
#include "por/serialize/por_serializer.h"
#include "por/serialize/to_unit.h"
#include "tests/support/errors.h"
#include "tests/support/por/foreign_unit.h"
#include "tests/support/por/trees.h"

namespace Por::Serialization {
namespace {

using namespace ::Serialization;
using namespace Testing;

const Construction::UnitFactory& factory = GetInMemoryUnitFactory();

// A script of calls that either writes, or reads and expects what it would have written.
class Script {
 public:
  explicit Script(Serializer& writer) : writer_(&writer) {}
  explicit Script(Deserializer& reader) : reader_(&reader) {}

  template <typename T>
  Script& Value(const char* name, const T& value) {
    if (writer_ != nullptr) {
      writer_->WriteValue({name}, value);
    } else {
      T read{};
      reader_->ReadValue({name}, read);
      EXPECT_TRUE(read == value) << name;
    }
    return *this;
  }
  Script& Begin(const char* name) {
    writer_ != nullptr ? writer_->BeginSubject({name}) : reader_->BeginSubject({name});
    return *this;
  }
  Script& End() {
    writer_ != nullptr ? writer_->EndSubject({}) : reader_->EndSubject({});
    return *this;
  }
  // What the reader must announce here.
  Script& Next(const char* name) {
    if (reader_ != nullptr) {
      EXPECT_EQ(reader_->GetCurrentSubject().Name, name);
    }
    return *this;
  }

 private:
  Serializer* writer_ = nullptr;
  Deserializer* reader_ = nullptr;
};

void ExpectLayout(const Tree& layout, const std::function<void(Script)>& script) {
  SCOPED_TRACE(Dump(*layout));
  const auto unit = SerializeObject(0, {}, factory, [&](Serializer& out) { script(Script(out)); });
  EXPECT_TRUE(SameUnits(*unit, *layout));
  DeserializeObject(*MakeForeignCopy(*unit), factory,
                    [&](Deserializer& in) { script(Script(in)); });
}

Tree Text(const char* text) { return Common::ToUtf16String(text); }

template <typename T>
void ExpectField(const T& value) {
  ExpectLayout(Composite({{"Field", value}}), [&](Script s) { s.Value("Field", value); });
}

TEST(RoundTrip, EveryValueTypeKeepsItsKind) {
  const std::tuple values{true,
                          Byte{200},
                          Word{65535},
                          SWord{-2},
                          ~DWord{0},
                          -7,
                          ~QWord{0},
                          SQWord{-1} << 40,
                          0.1,
                          Blob{0, 1},
                          Common::GenerateGuid(),
                          Common::String(u"a\0b", 3)};
  std::apply([](const auto&... value) { (ExpectField(value), ...); }, values);
  ExpectLayout(Composite({{"Field", u"\u00e9"}}),
               [](Script s) { s.Value("Field", std::string("\xC3\xA9")); });
}

TEST(RoundTrip, ErrorsAndSharedBlobs) {
  const Common::Error error = Common::MakePosixError(EACCES);
  const SharedBlob blob{std::make_shared<unsigned char[]>(4, 9), 2};
  const auto unit = SerializeObject(0, {}, factory, [&](Serializer& writer) {
    writer.WriteValue({"Error"}, error);
    writer.WriteValue({"Blob"}, blob);
    writer.WriteValue({"Empty"}, SharedBlob());
  });
  EXPECT_TRUE(
      SameUnits(*unit, *Composite({{"Error", error}, {"Blob", Blob{9, 9}}, {"Empty", Blob()}})));

  DeserializeObject(*unit, factory, [&](Deserializer& reader) {
    Common::Error readError;
    reader.ReadValue({"Error"}, readError);
    EXPECT_EQ(readError.GetNumber("code"), EACCES);
    SharedBlob read;
    reader.ReadValue({"Blob"}, read);
    EXPECT_EQ(Blob(read.Bytes.get(), read.Bytes.get() + read.Size), (Blob{9, 9}));
    reader.ReadValue({"Empty"}, read);
    EXPECT_TRUE(read.Bytes == nullptr && read.Size == 0);
  });
}

TEST(RoundTrip, StructuresAndWrappers) {
  ExpectLayout(
      Composite({{"Empty", Composite()}, {"Inner", Composite({{"A", 1}})}, {"Wrapped", 2}}),
      [](Script s) {
        s.Begin("Inner").Value("A", 1).End().Begin("Empty").End();
        s.Begin("Wrapped").Value("", 2).End();
      });
}

TEST(RoundTrip, Containers) {
  for (const char* kind : {"vector", "map", "multimap", "set", "list"}) {
    const Tree inner = Array().With("IsContainer", u"list");
    ExpectLayout(Array({1, Composite({{"A", 2}}), inner}).With("IsContainer", Text(kind)),
                 [&](Script s) {
                   s.Begin(kind).Next("item").Value("item", 1);
                   s.Next("item").Begin("item").Value("A", 2).End();
                   s.Next("item").Begin("item").Begin("list").Next("list").End().End();
                   s.Next(kind).End();
                 });
  }
}

TEST(RoundTrip, Optionals) {
  for (const char* kind : {"optional_type", "optional", "checked_type"}) {
    ExpectLayout(Nil().With("IsOptional", Text(kind)).With("is_null", true),
                 [&](Script s) { s.Begin(kind).Value("is_null", true).End(); });
    ExpectLayout(Tree(5).With("IsOptional", Text(kind)).With("is_init", true),
                 [&](Script s) { s.Begin(kind).Value("is_init", true).Value("value", 5).End(); });
  }
  const Tree inner = Nil().With("IsOptional", u"optional").With("is_null", true);
  const Tree wrapper = Composite({{"value", inner}}).With("IsRecursive");
  ExpectLayout(wrapper.With("IsOptional", u"optional").With("is_null", false), [](Script s) {
    s.Begin("optional").Value("is_null", false);
    s.Begin("value").Begin("optional").Value("is_null", true).End().End().End();
  });
}

TEST(RoundTrip, Pointers) {
  for (const char* kind : {"shared_ptr", "auto_ptr"}) {
    ExpectLayout(Nil().With("IsReference", Text(kind)),
                 [&](Script s) { s.Begin(kind).Next(kind).End(); });
    ExpectLayout(Composite({{"A", 1}}).With("IsReference", Text(kind)).With("IsPolymorph", 7),
                 [&](Script s) {
                   s.Begin(kind).Next("ClassID").Value("ClassID", 7).Next(kind);
                   s.Begin("ptr_value").Value("A", 1).End().End();
                 });
  }
  ExpectLayout(Tree(1).With("IsReference", u"raw_ptr").With("ptr_mark", 2), [](Script s) {
    s.Begin("raw_ptr").Value("ptr_mark", 2).Value("ptr_value", 1).End();
  });
}

TEST(RoundTrip, PolymorphicObjects) {
  ExpectLayout(Composite({{"A", 1}}).With("IsPolymorph", 7), [](Script s) {
    s.Next("ClassID").Next("Root").Value("ClassID", 7);
    s.Begin("Object").Next("ClassID").Value("A", 1).End();
  });
  ExpectLayout(Composite({{"Object", Composite()}, {"B", 2}}),
               [](Script s) { s.Begin("Object").End().Value("B", 2); });
}

TEST(RoundTrip, UnitsAreCopiedAndNullStaysNull) {
  const Tree tree = Array({1, Nil()}).With("Own");
  const auto unit = SerializeObject(0, {}, factory, [&](Serializer& writer) {
    auto* aware =
        static_cast<PorAwareSerializer*>(writer.Cast("PN3Por13Serialization18PorAwareSerializerE"));
    aware->WriteUnit({"Full", 2}, &*tree);
    aware->WriteUnit({"Null"}, nullptr);
  });
  const Tree full = tree.With("Version", QWord{2});
  EXPECT_TRUE(SameUnits(*unit, *Composite({{"Full", full}, {"Null", Nil().With("IsEmpty")}})));

  DeserializeObject(*unit, factory, [&](Deserializer& reader) {
    Construction::UnitPtr read;
    reader.BeginSubject({"Full"});
    LoadUnit(reader, read);
    EXPECT_TRUE(SameUnits(*read, *full));
    reader.EndSubject({});
    reader.BeginSubject({"Null"});
    LoadUnit(reader, read);
    EXPECT_EQ(read, nullptr);
  });
}

TEST(RoundTrip, VersionsAndMetaInformationCollectFromTheInsideOut) {
  const MetaInfoList type = MakeMetaInfo({{"Is", kStringValue, "List"}, {"Key", kNilValue, "x"}});
  const auto unit = SerializeObject(5, type, factory, [&](Serializer& writer) {
    const SubjectScope scope(writer, {"vector", 3, {}, MakeMetaInfo({{"Note", kStringValue}})});
  });
  const Tree inner = Array().With("IsContainer", u"vector").With("Version", QWord{3});
  const Tree outer = inner.With("Version", QWord{5}).With("Is", u"List").With("Key");
  EXPECT_TRUE(SameUnits(*unit, *outer.With("Note", u"")));

  const std::pair<Tree, std::uint64_t> cases[] = {
      {outer, 3}, {Nil().With("Version", QWord{0}), 0}, {Nil().With("Version", 1u), 9}, {Nil(), 9}};
  for (const auto& [tree, version] : cases) {
    const auto reader = CreatePORDeserializer(*tree, 9, factory);
    EXPECT_EQ(reader->GetSubjectVersion(), 9u);
    reader->BeginSubject({"Root"});
    EXPECT_EQ(reader->GetSubjectVersion(), version);
  }
}

TEST(RoundTrip, ANarrowTextEndsAtItsFirstNul) {
  EXPECT_TRUE(SameUnits(*SerializeToUnit(std::string("a\xFF\0b", 4), factory), *Tree(u"a\uFFFD")));
  std::string text;
  DeserializeFromUnit(*Tree(Common::String(u"a\0b", 3)), text, factory);
  EXPECT_EQ(text, "a");
}

}  // namespace
}  // namespace Por::Serialization
