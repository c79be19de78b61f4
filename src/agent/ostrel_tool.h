// The agent core's command-line tool.
#pragma once

#include "common/text/string.h"

namespace AgentRestApi {

// From the registry. Empty, with a log line, when it cannot be read.
Common::String GetPathToOstrelExecutable();

// Makes the agent core read its configuration again, and waits for the tool however long it takes.
// Does nothing when there is no tool. Throws Common::Error when the tool cannot be started; its
// exit status and output are only logged.
void RestartOstrel();

}  // namespace AgentRestApi
