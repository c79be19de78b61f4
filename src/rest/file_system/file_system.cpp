#include "rest/file_system/file_system.h"

#include <algorithm>

#include "common/text/utf8.h"
#include "rest/file_system/file_manager.h"
#include "rest/handler.h"
#include "uri/utils.h"

namespace ZqmRestApi {
namespace {

using FileManagement::FileSystemEntry;

// Bytes that were left unescaped are UTF-8 if they can be, else Latin-1.
Common::String ReadPath(const Http::Request& request) {
  const std::string value = GetQueryValue(request, "path");
  Common::String escaped;
  if (!Common::ConvertUtf8ToUtf16(escaped, value)) escaped = Common::WidenToString(value);
  return Common::DecodeEscapedString(escaped);
}

Json::Value ConvertEntry(const FileSystemEntry& entry) {
  Json::Value json;
  json["name"] = Common::ConvertToUtf8(entry.name);
  json["type"] = static_cast<std::int32_t>(std::max<std::uint64_t>(entry.type, entry.extendedType));
  json["isHidden"] = entry.hidden ? 1 : 0;
  json["size"] = Json::UInt64{entry.size};
  return json;
}

}  // namespace

ResponsePtr GetFileSystemItems(RequestPtr request, const Runtime::ServiceHolder& services) {
  const Common::String path = ReadPath(*request);
  std::vector<FileSystemEntry> entries;
  const Common::Error error =
      services.GetComponent<FileManagement::FileManager>(Runtime::ComponentId::FileManager)
          ->ListFolder(path, {}, FileManagement::ListMode::AllEntries, entries);
  if (error.IsFailure())
    return Http::MakeErrorResponse(WrapFailure("ZqmRestApi::GetContentOfFolder fail", error));

  Json::Value items(Json::arrayValue);
  for (const FileSystemEntry& entry : entries) items.append(ConvertEntry(entry));
  return Http::MakeJsonResponse(Http::Status::kOk, items);
}

}  // namespace ZqmRestApi
