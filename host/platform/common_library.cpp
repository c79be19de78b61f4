// The service's common library: it owns the type identity of Common::Error.

#include "common/error/error.h"

void Common::Error::DummyVirtualMethod() {}
