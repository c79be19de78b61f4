#include "agent/configuration/records.h"

#include "agent/configuration/credentials_record.h"
#include "por/serialize/fields.h"
#include "por/serialize/to_unit.h"

namespace Msp::Agent::Dto {
namespace {

using Por::Kind;
using Por::Nested;
using Por::Construction::UnitFactory;
using Por::Construction::UnitPtr;

UnitPtr MakeEmptyCredentials(const UnitFactory& factory) {
  return ToPor(Common::Credentials(), factory);
}

}  // namespace

// clang-format off
const ServerAddress::Schema ServerAddress::kSchema{u"Msp::Agent::Dto::ServerAddress", {
    {"Address", Kind::String},
    {"Alternatives", Kind::Array},
    {"Port", Kind::DWord},
}};

const ZmqConfig::Schema ZmqConfig::kSchema{u"Msp::Agent::Dto::ZmqConfig", {
    {"ZmqPublicKey", Kind::String},
    {"ZmqPrivateKey", Kind::String},
}};

const UplinkClientConfig::Schema UplinkClientConfig::kSchema{u"Msp::Agent::Dto::UplinkClientConfig", {
    {"AgentID", Kind::String},
    {"ServerAddress", Nested<ServerAddress>},
    {"ServerZmqPublicKey", Kind::String},
    {"ClientZmq", Nested<ZmqConfig>},
    {"SessionType", Kind::String},
    {"IsSuspended", Kind::Boolean},
}};

const UplinkServerConfig::Schema UplinkServerConfig::kSchema{u"Msp::Agent::Dto::UplinkServerConfig", {
    {"ListenAddress", Nested<ServerAddress>},
    {"ServerZmq", Nested<ZmqConfig>},
    {"SessionType", Kind::String},
    {"WorkersCount", Kind::DWord},
}};

const UplinkInfo::Schema UplinkInfo::kSchema{u"Msp::Agent::Dto::UplinkInfo", {
    {"Address", Nested<ServerAddress>},
    {"ZmqPublicKey", Kind::String},
    {"SessionType", Kind::String},
    {"IsSuspended", Kind::Boolean},
}};

const ListenInfo::Schema ListenInfo::kSchema{u"Msp::Agent::Dto::ListenInfo", {
    {"Address", Nested<ServerAddress>},
    {"SessionType", Kind::String},
    {"WorkersCount", Kind::DWord},
}};

const Configuration::Schema Configuration::kSchema{u"Msp::Agent::Dto::Configuration", {
    {"PortalAddress", Nested<ServerAddress>},
    {"RegistrationServer", Nested<ServerAddress>},
    {"Authentication", MakeEmptyCredentials},
    {"AgentID", Kind::String},
    {"AgentSecret", Kind::String},
    {"Zmq", Nested<ZmqConfig>},
    {"Uplink", Nested<UplinkInfo>},
    {"Listening", Nested<ListenInfo>},
    {"Timestamp", Kind::String},
}, {u"CopyableToMedia"}};

const SetRegistrationServerAddressRequest::Schema SetRegistrationServerAddressRequest::kSchema{
    u"Msp::Agent::Dto::SetRegistrationServerAddressRequest", {
    {"PortalAddress", Nested<ServerAddress>},
    {"Authentication", MakeEmptyCredentials},
    {"RegistrationServerAddress", Nested<ServerAddress>},
}};

const SetUplinkRequest::Schema SetUplinkRequest::kSchema{u"Msp::Agent::Dto::SetUplinkRequest", {
    {"Uplink", Nested<UplinkInfo>},
}};

const SetUplinkResponse::Schema SetUplinkResponse::kSchema{u"Msp::Agent::Dto::SetUplinkResponse", {
    {"AgentID", Kind::String},
    {"ClientZmqPublicKey", Kind::String},
}};

const CheckCredentialsRequest::Schema CheckCredentialsRequest::kSchema{
    u"Msp::Agent::Dto::CheckCredentialsRequest", {
    {"Address", Nested<ServerAddress>},
    {"Credentials", MakeEmptyCredentials},
}};

const CheckCredentialsResponse::Schema CheckCredentialsResponse::kSchema{
    u"Msp::Agent::Dto::CheckCredentialsResponse", {
    {"IsValid", Kind::Boolean},
}};

const Empty::Schema Empty::kSchema{u"Msp::Agent::Dto::Empty"};

const ReconnectPeerRequest::Schema ReconnectPeerRequest::kSchema{
    u"Msp::Agent::Dto::ReconnectPeerRequest", {
    {"ID", Kind::String},
}};

const CreateBackupAccountRequest::Schema CreateBackupAccountRequest::kSchema{
    u"Msp::Agent::Dto::CreateBackupAccountRequest", {
    {"Login", Kind::String},
    {"Email", Kind::String},
}};

const CreateBackupAccountResponse::Schema CreateBackupAccountResponse::kSchema{
    u"Msp::Agent::Dto::CreateBackupAccountResponse", {
    {"UserId", Kind::String},
}};
// clang-format on

UnitPtr ToPor(const std::vector<std::string>& texts, const UnitFactory& factory) {
  return Por::Serialization::SerializeObject(
      0, nullptr, factory, [&texts](auto& writer) { Serialization::WriteVector(writer, texts); });
}

UnitPtr ToPor(const Common::Credentials& credentials, const UnitFactory& factory) {
  return Por::Serialization::SerializeObject(
      0, Serialization::GetCredentialsMetaInfo(), factory,
      [&credentials](auto& writer) { Serialization::SerializeCredentials(writer, credentials); });
}

Common::Credentials FromPor(const Por::View::Unit& unit, const UnitFactory& factory) {
  Common::Credentials credentials;
  Por::Serialization::DeserializeObject(unit, factory, [&credentials](auto& reader) {
    Serialization::DeserializeCredentials(reader, credentials);
  });
  return credentials;
}

Common::Credentials Configuration::GetAuthentication() const {
  return GetConverted("Authentication",
                      [this](const auto& unit) { return FromPor(unit, Factory()); });
}

}  // namespace Msp::Agent::Dto
