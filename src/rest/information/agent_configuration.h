#pragma once

#include <cstdint>
#include <string>

#include "dml/store/readers.h"
#include "dml/view/view_spec.h"

namespace ZqmRestApi {

// Reads the rows of MakeAgentConfigurationQuery. Each row overwrites all the fields; one that it
// lacks becomes empty, kNoServerType or the port 0. Throws Por::kConversionFailed.
// One report at a time: the store calls Read on its own threads, one row after another, and the
// owner reads the fields once the report has completed.
class AgentConfigurationReader final : public Dml::ReportReader {
 public:
  static constexpr std::uint32_t kNoServerType = 0x7FFFFFFF;
  static constexpr std::uint32_t kPortNotRead = 0xFFFFFFFF;

  using ReportReader::Read;
  void Read(const Por::View::Unit& row) override;

  std::string managementServerBuild;
  std::uint32_t managementServerType = kNoServerType;
  std::string webServerAddress;
  std::uint32_t webServerPort = kPortNotRead;
};

Dml::ViewSpec MakeAgentConfigurationQuery();

}  // namespace ZqmRestApi
