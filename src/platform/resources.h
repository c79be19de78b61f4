// The service's resource library, which reads a module's resource archive. Thread-safe.
#pragma once

namespace ResourceApi {

struct Module;
struct Xml;

// Null on failure. `path` may be null.
Module* OpenModule(const char16_t* path);
void CloseModule(Module* module);

// Null when the module is null or has no such document.
Xml* OpenXml(Module* module, const char* name);
void CloseXml(Xml* xml);

// Owned by the library. Null when the document is null or has no such string.
const char16_t* GetXmlString(Xml* xml, const char* name);

}  // namespace ResourceApi
