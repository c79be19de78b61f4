#include "runtime/service_holder.h"

#include <gmock/gmock.h>

#include "common/text/utf8.h"
#include "host/components/component_table.h"
#include "tests/support/errors.h"

namespace Runtime {
namespace {

using testing::HasSubstr;

struct Left {
  virtual ~Left() = default;
};
struct Right {
  virtual ~Right() = default;
};
struct Both : Left, Right {};

std::string TextOf(const Common::Error& error) { return Common::ConvertToUtf8(error.GetText()); }

TEST(ServiceHolder, OneComponentAnswersForSeveralInterfaces) {
  Both both;
  Host::ComponentTable table;
  table.Add<Left, Right>(ComponentId::HttpTransport, both);
  const ServiceHolder services(&table);
  EXPECT_EQ(services.GetComponent<Left>(ComponentId::HttpTransport), static_cast<Left*>(&both));
  EXPECT_EQ(services.GetComponent<Right>(ComponentId::HttpTransport), static_cast<Right*>(&both));
  EXPECT_TRUE(HasComponent(services, ComponentId::HttpTransport));
  EXPECT_FALSE(HasComponent(services, ComponentId::Brain));
}

TEST(ServiceHolder, LookupErrorsNameTheComponentAndTheInterface) {
  Left left;
  Host::ComponentTable table;
  table.Add<Left>(ComponentId::Facade, left);
  const auto lookUp = [&](ComponentId id) {
    return Testing::ThrownBy([&] { ServiceHolder(&table).GetComponent<Left>(id); });
  };
  EXPECT_TRUE(Testing::HasCode(lookUp(ComponentId::AgentCoreClient), 0xAC0002));
  EXPECT_THAT(TextOf(lookUp(ComponentId::AgentCoreClient)), HasSubstr("722"));
  EXPECT_THAT(TextOf(lookUp(ComponentId::MessageProcessor)), HasSubstr("Duv::MesssageProcessor"));

  const Common::Error badCast = Testing::ThrownBy([&] { GetFacade(&table); });
  EXPECT_TRUE(Testing::HasCode(badCast, 0x17E0019));
  EXPECT_THAT(TextOf(badCast), AllOf(HasSubstr("382"), HasSubstr(" N7Runtime6FacadeE")));
}

TEST(ServiceHolder, NamedGettersFailWithTheirOwnCodes) {
  Left left;
  Host::ComponentTable table;
  table.Add<Left>(ComponentId::Brain, left);
  const ServiceHolder services(&table);
  EXPECT_ERROR(services.GetBrain(), 0x17E000A);
  EXPECT_ERROR(services.GetPostOffice(), 0x17E000B);
  EXPECT_ERROR(services.GetObjectRegistry(), 0x17E000E);
  EXPECT_ERROR(services.GetMessageProcessor(), 0x17E000F);
}

}  // namespace
}  // namespace Runtime
