#include "common/system/shared_library.h"

#include <dlfcn.h>

#include "common/error/error.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/non_copyable.h"
#include "common/text/utf8.h"

namespace Common {
namespace {

// A copy, because the next call into the loader frees the text.
std::string LoaderMessage() { return std::string(ViewOf<char>(dlerror())); }

class SharedLibraryUnix final : public SharedLibrary, NonCopyable {
 public:
  SharedLibraryUnix(void* handle, String path) : handle_(handle), path_(std::move(path)) {}
  ~SharedLibraryUnix() override { dlclose(handle_); }

  void* SymbolAddress(const char* name) const override { return dlsym(handle_, name); }

  void* CheckedSymbolAddress(const char* name) const override {
    if (void* address = SymbolAddress(name)) return address;
    const std::string message = LoaderMessage();
    throw Error(kSymbolMissing, SymbolMissingKey,
                {{"token", ConvertToUtf8(path_)}, {"subtoken", name}, {"dltoken", message}});
  }

  String GetPath() const override { return path_; }

 private:
  void* handle_;
  String path_;
};

}  // namespace

std::unique_ptr<SharedLibrary> SharedLibrary::Load(const String& path, std::uint32_t flags) {
  const std::string narrowPath = ConvertToUtf8(path);
  const int mode = RTLD_LAZY | ((flags & kGlobalSymbols) != 0 ? RTLD_GLOBAL : 0) |
                   ((flags & kDeepBinding) != 0 ? RTLD_DEEPBIND : 0);
  if (void* handle = dlopen(narrowPath.c_str(), mode)) {
    return std::make_unique<SharedLibraryUnix>(handle, path);
  }
  const std::string message = LoaderMessage();
  throw Error(kOperationFailed, LibraryNotLoadedKey, {{"token", narrowPath}, {"dltoken", message}});
}

}  // namespace Common
