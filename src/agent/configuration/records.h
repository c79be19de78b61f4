// The agent's configuration towards the management server. Texts are UTF-8.
//
// A record follows the rule of the unit it is bound to: any thread may read it while none changes
// it.
#pragma once

#include <string>
#include <vector>

#include "common/credentials.h"
#include "por/object/data_class.h"
#include "runtime/configuration_records.h"

namespace Msp::Agent::Dto {

Por::Construction::UnitPtr ToPor(const std::vector<std::string>& texts,
                                 const Por::Construction::UnitFactory& factory);
Por::Construction::UnitPtr ToPor(const Common::Credentials& credentials,
                                 const Por::Construction::UnitFactory& factory);
Common::Credentials FromPor(const Por::View::Unit& unit,
                            const Por::Construction::UnitFactory& factory);

class ServerAddress : public Por::DataClass<ServerAddress> {
 public:
  using DataClass::DataClass;
  static const Schema kSchema;

  std::string GetAddress() const { return GetText("Address"); }
  void SetAddress(const std::string& address) { SetText("Address", address); }
  std::uint32_t GetPort() const { return GetField<Por::DWord>("Port"); }
  void SetPort(std::uint32_t port) { SetField("Port", port); }
  void SetAlternatives(const std::vector<std::string>& addresses) {
    SetUntyped("Alternatives", ToPor(addresses, Factory()).get());
  }
};

// A ZeroMQ key pair.
class ZmqConfig : public Por::DataClass<ZmqConfig> {
 public:
  using DataClass::DataClass;
  static const Schema kSchema;

  bool HasZmqPublicKey() const { return HasField("ZmqPublicKey"); }
  std::string GetZmqPublicKey() const { return GetText("ZmqPublicKey"); }
  void SetZmqPublicKey(const std::string& key) { SetText("ZmqPublicKey", key); }
  void SetZmqPrivateKey(const std::string& key) { SetText("ZmqPrivateKey", key); }
};

// The management server's ZeroMQ endpoint.
class UplinkInfo : public Por::DataClass<UplinkInfo> {
 public:
  using DataClass::DataClass;
  static const Schema kSchema;

  ServerAddress GetAddress() const { return GetChild<ServerAddress>("Address"); }
  void SetZmqPublicKey(const std::string& key) { SetText("ZmqPublicKey", key); }
  void SetSessionType(const std::string& type) { SetText("SessionType", type); }
  void SetIsSuspended(bool suspended) { SetField("IsSuspended", suspended); }
};

class Configuration : public Por::DataClass<Configuration, ::Configuration::Option> {
 public:
  using DataClass::DataClass;
  static const Schema kSchema;

  ServerAddress GetRegistrationServer() const {
    return GetChild<ServerAddress>("RegistrationServer");
  }
  Common::Credentials GetAuthentication() const;
  void SetAuthentication(const Common::Credentials& credentials) {
    SetUntyped("Authentication", ToPor(credentials, Factory()).get());
  }
  std::string GetAgentID() const { return GetText("AgentID"); }
  void SetAgentID(const std::string& id) { SetText("AgentID", id); }
  // Of an earlier scheme of registration.
  std::string GetAgentSecret() const { return GetText("AgentSecret"); }
  // Also true once GetZmq has been called.
  bool HasZmq() const { return HasField("Zmq"); }
  ZmqConfig GetZmq() const { return GetChild<ZmqConfig>("Zmq"); }
  void SetZmq(const ZmqConfig& keys) { SetChild("Zmq", keys); }
  UplinkInfo GetUplink() const { return GetChild<UplinkInfo>("Uplink"); }
  void SetUplink(const UplinkInfo& uplink) { SetChild("Uplink", uplink); }
};

// The plug-in neither reads nor writes the others; they exist so that they can be built by name.

struct UplinkClientConfig : Por::DataClass<UplinkClientConfig> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct UplinkServerConfig : Por::DataClass<UplinkServerConfig> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct ListenInfo : Por::DataClass<ListenInfo> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct SetRegistrationServerAddressRequest : Por::DataClass<SetRegistrationServerAddressRequest> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct SetUplinkRequest : Por::DataClass<SetUplinkRequest> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct SetUplinkResponse : Por::DataClass<SetUplinkResponse> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct CheckCredentialsRequest : Por::DataClass<CheckCredentialsRequest> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct CheckCredentialsResponse : Por::DataClass<CheckCredentialsResponse> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct Empty : Por::DataClass<Empty> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct ReconnectPeerRequest : Por::DataClass<ReconnectPeerRequest> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct CreateBackupAccountRequest : Por::DataClass<CreateBackupAccountRequest> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct CreateBackupAccountResponse : Por::DataClass<CreateBackupAccountResponse> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

}  // namespace Msp::Agent::Dto
