#include "agent/ostrel_tool.h"

#include "common/diagnostics/log.h"
#include "common/system/resource_str.h"
#include "common/text/utf8.h"
#include "process/child_process.h"
#include "registry/registry.h"

namespace AgentRestApi {
namespace {

using Common::ConvertToUtf8;

class OstrelOutput final : public File::o_file {
 public:
  std::size_t Write(const void* data, std::size_t size) override {
    text_.append(static_cast<const char*>(data), size);
    return size;
  }

  const std::string& GetText() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

Common::String GetPathToOstrelExecutable() {
  const Common::String key = Common::GetStringResource("ostrel_cli_key");
  const Common::String name = Common::GetStringResource("ostrel_cli_path_value_name");
  Common::String path;
  const Common::Error error =
      RegistryReadValue(Common::Registry::HKEY_LOCAL_MACHINE, key, name, path);
  if (error.IsFailure()) {
    ZQM_LOG_CHAIN(Common::kLogError, nullptr, error,
                  "Can't read ostrel executable path at %s. Error: ", ConvertToUtf8(key).c_str());
  }
  return path;
}

void RestartOstrel() {
  const Common::String path = GetPathToOstrelExecutable();
  if (path.empty()) return;
  ZQM_LOG_INFO("Reinitialize ostrel service at %s...", ConvertToUtf8(path).c_str());

  const auto output = std::make_shared<OstrelOutput>();
  const std::int32_t status =
      ChildProcess::Create({.Arguments = {path, u"reload"},
                            .StdOut = ChildProcess::Redirection::ToSink(output),
                            .MergeErrorIntoOutput = true})
          ->Wait();
  ZQM_LOG_INFO("Done with status: %d, output: %s.", status, output->GetText().c_str());
}

}  // namespace AgentRestApi
