// Input: the URI of a location, an archive or a volume, or a volume's file name, in UTF-8.

#include "common/text/utf8.h"
#include "location/archive_uri.h"
#include "location/errors.h"
#include "location/name_parser.h"
#include "location/online_uri.h"
#include "location/storage_location.h"
#include "location/volume_name.h"
#include "location/volume_uri.h"
#include "tests/fuzz/harness.h"
#include "uri/errors.h"

namespace {

using namespace LocationManagement;
using Common::String;
using Fuzz::Require;

// Runs one reader and tells whether it took the text. The listed errors are refusals that a reader
// may give to arbitrary input.
bool Reads(const auto& action) {
  using namespace Common;
  return Fuzz::Succeeds(action, {kEmptyUri, kMalformedUri, kUriNotUtf8, kAmbiguousUriPath,
                                 kBadEscape, kNoArchiveName, kInvalidOnlineUri, kInternalError});
}

// The parsers run outside Reads, so none of the errors listed there is excused: a name of any form
// must yield some result, if only an empty one, which passes these checks too.
void CheckFileName(const String& name) {
  const auto volume = Corvanta::Archive::VolumeNameParser::Create(name);
  Require(name.starts_with(volume.GetParsedArchiveName()) && name.ends_with(volume.GetExtension()),
          "a volume's name begins with its archive's and ends with the extension");
  for (const auto& parser :
       {Backup::Impl::CreateFolderNameParser(), Backup::Impl::CreateOnlineNameParser()}) {
    Require(name.starts_with(parser->Parse(name)), "an archive's name is only ever cut");
  }
}

// Each reader has its own Reads, so that a refusal by one does not keep the text from the next.
void CheckLocation(const String& text) {
  Reads([&] { AnalyzeScheme(text); });
  Reads([&] { NormalizeLocationUri({}, text, /*lowerCaseAuthority=*/true); });
  Reads([&] { Backup::Utils::CreateVolumeNameParser(text); });
  Reads([&] {
    Backup::Utils::MakeTapeVolumeUri(Backup::Utils::ParseTapeVolumeUri(Common::Uri(text))).ToText();
  });

  // Stays empty when the text belongs to no online provider or is refused, and there is then
  // nothing to compare.
  String canonical;
  Reads([&] {
    if (GetOnlineProviderKind(text) != OnlineProviderKind::None) {
      canonical = NormalizeOnlineUriText(text);
    }
  });
  if (!canonical.empty()) {
    // Not wrapped in Reads, since a text that the function itself wrote must not be refused.
    Require(NormalizeOnlineUriText(canonical) == canonical, "a canonical online text stays");
  }
}

void CheckArchive(const String& text) {
  ParseArchiveLocator(text);
  Reads([&] { GetStorageUriAndHelper(text); });
  Reads([&] { GetLocatorArchiveName(text); });
  Reads([&] { GetArchiveName(text); });
  Reads([&] { MakeArchiveUri(text, u"", u"", u"archive"); });

  // Stays empty when GetVolumeName throws, so the variant that does not throw must give an empty
  // name for the same text.
  String volume;
  Reads([&] { volume = GetVolumeName(text); });
  Require(GetVolumeNameNoThrow(text) == volume, "both ways give one volume name");

  // Here the text is the archive's name and not a URI, so characters that mean something in a URI,
  // such as a slash, must come back unchanged.
  const String uri = MakeArchiveUri(u"/backups/", u"", u"", text);
  Require(GetLocatorArchiveName(uri) == text, "any archive name survives its URI");
}

}  // namespace

void Fuzz::Run(std::string_view input) {
  const String text = Common::ToUtf16String(input);
  CheckFileName(text);
  CheckLocation(text);
  CheckArchive(text);
}
