#pragma once

#include <gmock/gmock.h>

#include "agent/ostrel_client.h"

namespace Testing {

class MockAgentCore : public OstrelClient::Client {
 public:
  using Text = const std::string&;
  using Parameters = const OstrelClient::RegistrationParameters&;

  MOCK_METHOD(Common::Error, ValidateToken, (Text, const OstrelClient::ScopeCallback&), (override));
  MOCK_METHOD(std::string, GetId, (), (override));
  MOCK_METHOD(bool, IsRegistered, (), (override));
  MOCK_METHOD(std::string, GetRegistrationServer, (), (override));
  MOCK_METHOD(OstrelClient::ZmqCommunication, GetZmqCommunication, (), (override));
  MOCK_METHOD(OstrelClient::ProxySettings, GetProxySettings, (), (override));
  MOCK_METHOD(bool, GetConsoleFlag, (), (override));
  MOCK_METHOD(void, RegisterWithCredentials, (Parameters, Text, Text, Text, Text), (override));
  MOCK_METHOD(void, RegisterWithToken, (Parameters, Text, Text, Text), (override));
  MOCK_METHOD(void, RegisterWithRefreshToken, (Parameters, Text, Text, Text, Text, Text),
              (override));
  MOCK_METHOD(void, RefreshRegistration, (), (override));
  MOCK_METHOD(std::string, PrepareUnregistration, (Text), (override));
  MOCK_METHOD(void, Unregister, (Text), (override));
  MOCK_METHOD(Http::TransportResult, SendRequest,
              (Text, const Http::TransportRequest&, const RemoteCallOptions&, void*), (override));
};

}  // namespace Testing
