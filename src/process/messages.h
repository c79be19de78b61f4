#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(ChildProcess, StartFailedKey, "A program could not be started.")
ZQM_MESSAGE(ChildProcess, NoSinkKey, "A program's output is piped, but nothing receives it.")
ZQM_MESSAGE(ChildProcess, PipeFailedKey, "Data could not be exchanged with a program.")
ZQM_MESSAGE(ChildProcess, BadCommandKey, "The command line does not name a program.")
ZQM_MESSAGE(ChildProcess, InputClosedKey, "The program has closed its input.")
