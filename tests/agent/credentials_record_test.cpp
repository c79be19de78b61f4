#include "agent/configuration/credentials_record.h"

#include <gtest/gtest.h>

#include "por/errors.h"
#include "por/object/data_class.h"
#include "por/ops/properties.h"
#include "por/serialize/fields.h"
#include "por/serialize/to_unit.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"

namespace Por::Serialization {
namespace {

using namespace ::Serialization;
using namespace Testing;

const Construction::UnitFactory& factory = GetInMemoryUnitFactory();

Common::Error Read(const View::Unit& unit, Common::Credentials& out) {
  return ThrownBy([&] {
    DeserializeObject(unit, factory, [&](Deserializer& in) { DeserializeCredentials(in, out); });
  });
}

TEST(CredentialsRecord, RoundTrip) {
  const Common::Credentials written{u"ann", u"secret"};
  const auto unit = SerializeObject(0, GetCredentialsMetaInfo(), factory,
                                    [&](Serializer& out) { SerializeCredentials(out, written); });
  const Tree fields = Composite({{"UserName", u"ann"}, {"Password", u"secret"}});
  EXPECT_TRUE(SameUnits(*unit, *fields.With("Is", u"Common::Credentials")));
  Common::Credentials read;
  EXPECT_SUCCESS(Read(*unit, read));
  EXPECT_TRUE(read == written);
}

TEST(CredentialsRecord, AFailedReadKeepsTheNewNameAndShowsNoPassword) {
  Common::Credentials read{u"old", u"old"};
  EXPECT_TRUE(HasCode(Read(*Composite({{"UserName", u"ann"}}), read), kDeserializerFailed));
  EXPECT_TRUE((read == Common::Credentials{u"ann", u"old"}));

  const Common::Error error = Read(*Composite({{"Password", u"secret"}}), read);
  const std::string dump = Common::ToUtf8String(error.GetWideString("Unit"));
  EXPECT_NE(dump.find("***"), std::string::npos);
  EXPECT_EQ(dump.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace Por::Serialization
