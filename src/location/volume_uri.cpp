#include "location/volume_uri.h"

#include "common/diagnostics/assert.h"
#include "common/text/unicode.h"
#include "location/online_uri.h"
#include "location/schemes.h"
#include "uri/utils.h"

namespace Backup::Utils {
namespace {

using namespace LocationManagement;
using Common::IsPathSeparator;
using Common::kPathSeparators;
using Common::String;
using Common::StringView;
using Common::Uri;

constexpr std::size_t kIdLength = 36;

struct Split {
  String location;
  String name;
};

Split SplitAtLastSeparator(StringView text) {
  const std::size_t pos = text.find_last_of(kPathSeparators);
  if (pos == StringView::npos) return {};
  return {String(text.substr(0, pos + 1)), Common::DecodeEscapedString(text.substr(pos + 1))};
}

Split SplitDevice(Uri uri) {
  String name = uri.GetFragment();
  uri.SetFragment({});
  return {uri.ToText(), std::move(name)};
}

Split SplitRemovable(const Uri& uri) {
  const Common::QueryMap query = Common::ParseQueryString(uri.GetQuery());
  const String path = Common::GetQueryValue(query, u"path");
  const std::size_t pos = path.find_last_of(kPathSeparators);
  ZQM_ASSERT(pos != Common::String::npos);

  // Without a separator pos + 1 is 0, and the whole path is the name.
  Uri location(kRemovablePlace.ToText());
  location.SetQuery(Common::MakeQueryString(
      {{u"path", path.substr(0, pos + 1)}, {u"strid", Common::GetQueryValue(query, u"strid")}}));
  return {location.ToText(), Common::DecodeEscapedString(path.substr(pos + 1))};
}

Split SplitFolder(StringView text) {
  Uri outer(text);
  if (outer.GetScheme() != kVirtualScheme) return SplitAtLastSeparator(text);
  if (outer.GetPath().empty() || outer.GetQuery().empty()) return {};

  const Uri wrapped(outer.GetQuery());
  if (!wrapped.GetHost().empty() || wrapped.GetScheme() == kFileScheme) {
    if (Split inner = SplitAtLastSeparator(wrapped.ToText()); !inner.name.empty()) {
      outer.SetQuery(inner.location);
      return {outer.ToText(), std::move(inner.name)};
    }
  }
  return SplitAtLastSeparator(outer.ToText());
}

Split SplitByPlace(StringView text) {
  const Uri uri(text);
  if (uri.GetScheme() == kBspScheme || kTavrelPlace.Matches(uri) || kTapePlace.Matches(uri)) {
    return SplitDevice(uri);
  }
  if (kRemovablePlace.Matches(uri)) return SplitRemovable(uri);
  return SplitFolder(kOpticalDiscPlace.Matches(uri) ? uri.GetQuery() : text);
}

// Takes a last path element of an identifier's length off the path, with its separator in front.
StringView TakeId(StringView& path) {
  const std::size_t pos = path.find_last_of(kPathSeparators);
  if (pos == StringView::npos || path.size() - pos != kIdLength + 1) return {};
  const StringView id = path.substr(pos);
  path = path.substr(0, pos);
  return id;
}

}  // namespace

VolumeNameParser CreateVolumeNameParser(StringView text) {
  if (GetOnlineProviderKind(text) != OnlineProviderKind::None) {
    const String location = NormalizeOnlineUriText(text);
    const String stream = GetOnlineStream(text);
    return {SetOnlineStream(location, stream), location, stream};
  }
  Split split = SplitByPlace(text);
  return {String(text), std::move(split.location), std::move(split.name)};
}

void SplitVolumeUri(StringView text, String& location, String& volumeName) {
  const VolumeNameParser volume = CreateVolumeNameParser(text);
  location = volume.GetVolumeLocation();
  volumeName = volume.GetVolumeFileName();
}

bool IsRemovableLocation(StringView text) {
  return !text.empty() && kRemovablePlace.Matches(Uri(text));
}

TapeVolumeRecord ParseTapeVolumeUri(const Uri& uri) {
  const StringView query = uri.GetQuery();
  TapeVolumeRecord record{.Head = String(query.substr(0, query.find_first_of(kPathSeparators)))};
  StringView rest = query.substr(record.Head.size());
  if (rest.empty()) {
    Common::ToUpper(record.Head);
    return record;
  }

  StringView first = TakeId(rest);
  if (const StringView earlier = TakeId(rest); !earlier.empty()) {
    record.SecondId = first.substr(1);
    first = earlier;
  }
  record.Middle = rest;
  if (!first.empty()) {
    record.FirstId = first.substr(1);
    if (!rest.empty()) record.Middle += first.front();
  }
  record.Fragment = uri.GetFragment();
  Common::ToUpper(record.Fragment);
  return record;
}

Uri MakeTapeVolumeUri(const TapeVolumeRecord& record) {
  Uri uri(kTapePlace.ToText());
  String query = record.Head;
  if (!record.Middle.empty() && !IsPathSeparator(record.Middle.front())) query += u'/';
  query += record.Middle;
  if (!record.FirstId.empty()) {
    if (query.empty() || !IsPathSeparator(query.back())) query += u'/';
    query += record.FirstId;
    if (!record.SecondId.empty()) query += u'/' + record.SecondId;
    uri.SetFragment(record.Fragment);
  }
  uri.SetQuery(std::move(query));
  return uri;
}

}  // namespace Backup::Utils
