// Online storage locations: "ovds:/online" with everything else in the query.
//
// Readers take a missing key as the empty text. Writers list the keys in sorted order. All pass on
// the errors of parsing and decoding (uri/errors.h).
#pragma once

#include <cstdint>

#include "uri/uri.h"

namespace LocationManagement {

enum class OnlineProviderKind : std::uint32_t {
  None,
  Brenvik,
  MicrosoftAzure,
  Google,
  AmazonS3,
  S3Compatible
};

// None for every other URI, and for the empty text.
OnlineProviderKind GetOnlineProviderKind(const Common::Uri& uri);
OnlineProviderKind GetOnlineProviderKind(Common::StringView text);

Common::String GetOnlineQueryParameter(const Common::Uri& uri, Common::StringView key);
Common::String GetOnlineQueryParameter(Common::StringView text, Common::StringView key);
bool HasOnlineQueryParameter(const Common::Uri& uri, Common::StringView key);
Common::String GetOnlineStream(Common::StringView text);

// These add the value unless it is empty or the key already has one.
Common::String AddOnlineQueryParameter(Common::StringView query, Common::StringView key,
                                       Common::StringView value);
Common::String SetOnlineComputer(Common::StringView text, Common::StringView computer);
Common::String SetOnlineStream(Common::StringView text, Common::StringView stream);

// The canonical text of a location whose provider kind is not None: without the stream and any key
// that its provider does not know.
Common::String NormalizeOnlineUriText(Common::StringView text);

// The system's own cloud.

inline constexpr Common::StringView kAccountKey = u"account";
inline constexpr Common::StringView kComputerKey = u"computer";

struct OnlineProviderInfo {
  Common::String ProviderName;
  Common::String Storage;
};

struct OnlineAccountInfo {
  Common::String Account;
  std::int32_t AuthProtoVersion = 0;  // 0 when not given, -1 when unknown.
};

struct OnlineAccountUriInfo {
  OnlineAccountInfo Account;
  OnlineProviderInfo Provider;
};

// The URI must name a provider.
OnlineProviderInfo GetOnlineProviderInfo(const Common::Uri& uri);
OnlineProviderInfo GetOnlineProviderInfo(Common::StringView text);
OnlineAccountInfo GetOnlineAccountInfo(const Common::Uri& uri);
OnlineAccountUriInfo GetOnlineAccountUriInfo(Common::StringView text);

Common::String MakeOnlineProviderUri(const OnlineProviderInfo& provider);
Common::Uri MakeOnlineAccountUri(const OnlineProviderInfo& provider,
                                 const OnlineAccountInfo& account);
Common::Uri MakeOnlineComputerUri(const OnlineProviderInfo& provider,
                                  const OnlineAccountInfo& account, Common::StringView computer);
Common::String SetOnlineAccountInfo(Common::StringView text, const OnlineAccountInfo& account);

// The canonical URI of one machine's backups, and of an account. Both throw kInvalidOnlineUri for
// another provider, which NormalizeOnlineAccountUri does not check.
Common::Uri ExtractBoxUri(const Common::Uri& uri);
Common::Uri ExtractAccountUri(const Common::Uri& uri);
Common::String NormalizeOnlineAccountUri(Common::StringView text);

// The public object stores. A reader throws kOtherProvider for a URI that is not its provider's.

inline constexpr Common::StringView DefaultEndpointSuffix = u"core.windows.net";
inline constexpr Common::StringView kBucketRoot = u"/";

struct MicrosoftAzureInfo {
  bool UseHttp = false;
  Common::String EndpointSuffix;
  Common::String Account;
  Common::String Container;
  Common::String BlobEndpoint;
  Common::String ConnectionId;
  Common::String VaultId;
  Common::String AccessTier;
};

struct GoogleInfo {
  Common::String Bucket;
  Common::String Path{kBucketRoot};
  Common::String ConnectionId;
  Common::String VaultId;
};

struct AmazonS3Info {
  Common::String Region;
  Common::String Bucket;
  Common::String Path{kBucketRoot};
  Common::String ConnectionId;
  Common::String VaultId;
  Common::String StorageClass;
};

struct S3CompatibleInfo {
  Common::String Endpoint;
  Common::String Bucket;
  Common::String Path{kBucketRoot};
  Common::String S3Subtype;
  Common::String S3AuthFlavour;
  bool CertVerify = true;
  Common::String ConnectionId;
  Common::String VaultId;
};

MicrosoftAzureInfo GetMicrosoftAzureInfo(const Common::Uri& uri);
GoogleInfo GetGoogleInfo(const Common::Uri& uri);
AmazonS3Info GetAmazonS3Info(const Common::Uri& uri);
// Throws kInvalidOnlineUri when "cert_verify" is neither "0" nor "1".
S3CompatibleInfo GetS3CompatibleInfo(const Common::Uri& uri);

Common::Uri MakeMicrosoftAzureUri(const MicrosoftAzureInfo& info);
Common::Uri MakeGoogleUri(const GoogleInfo& info);
Common::Uri MakeAmazonS3Uri(const AmazonS3Info& info);
Common::Uri MakeS3CompatibleUri(const S3CompatibleInfo& info);

}  // namespace LocationManagement
