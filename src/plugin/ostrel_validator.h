#pragma once

#include <memory>

#include "http/access/validator.h"

namespace OstrelClient {
class Client;
}

namespace Http {

// Leaves the judgement to the agent core, which alone holds the keys. The only claim it reports is
// "scope". The client must outlive the validator.
std::shared_ptr<IdpToken::Validator> MakeOstrelValidator(OstrelClient::Client* client);

}  // namespace Http
