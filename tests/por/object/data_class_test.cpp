#include "por/object/data_class.h"

#include <future>

#include <gtest/gtest.h>

#include "por/errors.h"
#include "por/ops/traits.h"
#include "tests/support/errors.h"
#include "tests/support/por/sample_tree.h"

namespace Por {
namespace {

using namespace Testing;

class Address : public DataClass<Address> {
 public:
  using DataClass::DataClass;
  static const Schema kSchema;

  DWord GetPort() const { return GetField<DWord>("Port"); }
  bool HasPort() const { return HasField("Port"); }
  void SetPort(DWord port) { SetField("Port", port); }
};

class Server : public DataClass<Server> {
 public:
  using DataClass::DataClass;
  static const Schema kSchema;

  Address GetAddress() const { return GetChild<Address>("Address"); }
  bool HasAddress() const { return HasField("Address"); }
  void SetAddress(const Address& address) { SetChild("Address", address); }
  auto GetNote() const { return GetUntyped("Note"); }
  void SetNote(const View::Unit* note) { SetUntyped("Note", note); }
  Common::String GetOwner() const {
    return GetConverted(
        "Owner", [](const View::Unit& unit) { return Util::GetValue<Common::String>(unit); });
  }
};

class Mirror : public DataClass<Mirror, Server> {
 public:
  using DataClass::DataClass;
  static const Schema kSchema;
};

Construction::UnitPtr MakeDefaultOwner(const Construction::UnitFactory& factory) {
  return factory.CreateString(u"nobody");
}

const Mirror::Schema Mirror::kSchema{u"Test::Mirror", {{"Copies", Kind::Array}}, {u"Copyable"}};
const Server::Schema Server::kSchema{u"Test::Server",
                                     {
                                         {"Address", Nested<Address>},
                                         {"Owner", MakeDefaultOwner},
                                         {"Note", kUntyped, {kPrimaryKey, kInSeconds}},
                                     }};
const Address::Schema Address::kSchema{u"Test::Address", {{"Port", Kind::DWord, {kForeignKey}}}};

struct RecordingHandler : ErrorHandler {
  void PropertyNotFound(const Title& name) override { log += std::string("no ") + name.GetText(); }
  void PropertyTypeMismatch(const Title&, Kind expected, Kind actual) override {
    log += Common::ConvertToUtf8(Util::GetValueTypeName(expected) + u"/" +
                                 Util::GetValueTypeName(actual));
  }
  void PropertyProcessingError(const Title& name, const Common::Error&) override {
    log += std::string("bad ") + name.GetText();
  }
  std::string Take() { return std::exchange(log, {}); }

  std::string log;
};

TEST(DataClass, DefaultUnitFollowsTheTables) {
  const auto address = Composite({{"Port", Tree(0u).With("Nil").With("ForeignKey")}});
  const auto expected =
      Composite({{"Address", address.With("Is", u"Test::Address").With("Nil")},
                 {"Owner", Tree(u"nobody").With("Nil")},
                 {"Note", Nil().With("Nil").With("PrimaryKey").With("Measure", u"seconds")},
                 {"Copies", Array().With("Nil")}})
          .With("Is", u"Test::Server")
          .With("Is", u"Test::Mirror")
          .With("Is", u"Copyable");
  auto racer = std::async(std::launch::async, [] { return &Mirror::GetPrototype(); });
  const Mirror mirror(GetFactory());
  const View::Unit& prototype = mirror.DefaultValue();
  EXPECT_EQ(racer.get(), &prototype);
  EXPECT_EQ(&BaseObject(mirror).DefaultValue(), &prototype);
  EXPECT_TRUE(SameUnits(prototype, *expected));
  EXPECT_TRUE(SameUnits(*mirror.CloneUnit(), *expected));
  EXPECT_TRUE(SameUnits(*CreateDynamicType(u"Test::Mirror", GetFactory()), *expected));
  EXPECT_EQ(CreateDynamicType(u"test::mirror", GetFactory()), nullptr);
}

TEST(DataClass, EveryKindHasADefault) {
  for (auto index = 0u; static_cast<Kind>(index) != Kind::None; ++index) {
    const auto kind = static_cast<Kind>(index);
    EXPECT_EQ(Util::GetValueTypeIndex(*Testing::Build().DefaultOf(kind).End().Release()), kind);
  }
}

TEST(DataClass, LastRegistrationOfANameWins) {
  RegisterDynamicType(u"Test::Twice", Server::BuildDefaultUnit);
  RegisterDynamicType(u"Test::Twice", Address::BuildDefaultUnit);
  EXPECT_TRUE(Unit(CreateDynamicType(u"Test::Twice", GetFactory())).Has("Port"));
}

TEST(DataClass, ReadingAFieldMarksItAsSet) {
  const Server server(GetFactory());
  EXPECT_FALSE(server.HasAddress());
  const Address address = server.GetAddress();
  EXPECT_TRUE(server.HasAddress());
  EXPECT_FALSE(address.HasPort());
  EXPECT_EQ(address.GetPort(), 0u);
  EXPECT_TRUE(address.HasPort());
  EXPECT_FALSE(Util::HasTrait(*server.GetNote(), kNilMarker));
}

TEST(DataClass, CopiesAndChildrenShareTheTreeAndKeepItAlive) {
  Address address;
  Unit tree;
  {
    const Server server(GetFactory());
    address = Server(server).GetAddress();
    tree.Rebind(server.GetBranchPtr(), {});
  }
  address.SetPort(443);
  EXPECT_EQ(Util::GetValue<DWord>(tree.Get(".Address.Port")), 443u);
  EXPECT_TRUE(tree.Has(".Address.Port^ForeignKey"));
}

TEST(DataClass, SettersReplaceOrAdd) {
  Server server(GetFactory());
  const Unit tree(server.GetBranchPtr());
  for (const Title& name : {Title("IsEmpty"), Title("ptr_mark")}) {
    tree.Get("Note").GetTrait(name).SetNil();
  }
  server.SetNote(nullptr);
  const auto expected = Composite().With("PrimaryKey").With("Measure", u"seconds");
  EXPECT_TRUE(SameUnits(*server.GetNote(), *expected));

  Address address(BaseObject::Context(GetFactory().CreateComposite(), GetFactory()));
  address.SetPort(1);
  server.SetAddress(address);
  address.SetPort(2);
  EXPECT_EQ(server.GetAddress().GetPort(), 1u);
  EXPECT_FALSE(Util::HasTraits(tree.Get("Address").GetUnit()));
}

TEST(DataClass, FailedReadsGoToTheHandler) {
  const Unit damaged;
  damaged.Get(".Address.Port").SetString("http");
  damaged.Get("Owner").SetDWord(1);

  const Server strict(BaseObject::Context(damaged.GetUnit(), GetFactory()));
  EXPECT_ERROR(strict.GetNote(), kPropertyNotFound);
  EXPECT_ERROR(strict.GetAddress().GetPort(), kTypeMismatch);
  const Common::Error error = Testing::ThrownBy([&] { strict.GetOwner(); });
  EXPECT_EQ(error.GetCode(), kInvalidAccess);
  EXPECT_EQ(error.GetCause().GetCode(), kTypeMismatch);

  RecordingHandler handler;
  const Server lenient(BaseObject::Context(damaged.GetUnit(), GetFactory(), &handler));
  EXPECT_EQ(lenient.GetNote(), nullptr);
  EXPECT_EQ(handler.Take(), "no Note");
  EXPECT_EQ(lenient.GetAddress().GetPort(), 0u);
  EXPECT_EQ(handler.Take(), "dword/string");
  EXPECT_EQ(lenient.GetOwner(), u"");
  EXPECT_EQ(handler.Take(), "bad Owner");
  EXPECT_ERROR(lenient.GetAddress().SetPort(1), kTypeMismatch);

  Unit(lenient.GetBranchPtr()).Get("Address").Erase();
  lenient.GetAddress().SetPort(1);
  EXPECT_EQ(handler.Take(), "no Address");
  EXPECT_FALSE(lenient.HasAddress());
}

TEST(DataClass, UnboundObjectNamesWhatItLacks) {
  const Address unbound;
  const auto lacking = [](auto action) {
    const Common::Error error = Testing::ThrownBy(action);
    EXPECT_TRUE(Testing::HasCode(error, kInvalidAccess));
    return std::string(Common::ViewOf(error.GetLineTag().function));
  };
  EXPECT_EQ(lacking([&] { unbound.HasPort(); }), "Branch");
  EXPECT_EQ(lacking([&] { unbound.CloneUnit(); }), "Factory");
  EXPECT_EQ(lacking([&] { unbound.GetBranchPtr(); }), "Root");
  EXPECT_EQ(lacking([] { BaseObject().DefaultValue(); }), "DefaultValue");
}

}  // namespace
}  // namespace Por
