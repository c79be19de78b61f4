#pragma once

// The folder below which the plug-in's fixed system paths lie: "/" for a real service. The text
// stays valid until the process ends. Use it through Common::SystemPath.
extern "C" const char* Platform_GetSystemRoot();
