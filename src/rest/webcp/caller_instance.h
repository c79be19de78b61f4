// Which instance a caller may administer, and which one this machine is. The errors made here have
// an HTTP status as their code.
#pragma once

#include <string>

#include "common/error/error.h"
#include "http/message/request.h"
#include "runtime/service_holder.h"

namespace ZqmRestApi {

// The registry path of one of the product's keys.
Common::String GetProductKeyPath(Common::StringView name);

Common::Error GetInstanceId(Common::String& id);

// The instance to which the request's token is bound: by its policy administrator's scope or, when
// that names none, by what the management server knows of the token's subject. The token must have
// been validated. Throws only when the agent core's component is missing.
Common::Error GetResourceIdFromRequest(const Http::Request& request,
                                       const Runtime::ServiceHolder& services, std::string& id);

}  // namespace ZqmRestApi
