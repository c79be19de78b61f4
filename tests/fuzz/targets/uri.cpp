// Input: a URI or a path, in UTF-8.

#include "uri/uri.h"

#include "common/text/utf8.h"
#include "tests/fuzz/harness.h"
#include "uri/errors.h"
#include "uri/utils.h"

namespace {

using namespace Common;
using Fuzz::Require;
using Fuzz::Succeeds;

void CheckCoding(const String& text) {
  // Stands outside Succeeds because it holds for every text: what the encoder writes, the decoder
  // must read.
  Require(DecodeEscapedString(EncodeSymbols(text, AllowNone)) == text,
          "a text survives percent coding");

  QueryMap query;
  if (!Succeeds([&] { ParseQueryString(text, query); }, {kBadEscape, kUriNotUtf8})) return;
  // The maps are compared and not the texts, since one query can be written in several ways.
  Require(ParseQueryString(MakeQueryString(query)) == query, "a query survives its text");
}

void CheckUri(const String& text) {
  UriComponents uri;
  if (!Succeeds([&] { uri = ParseUri(text); }, {kEmptyUri, kMalformedUri, kUriNotUtf8})) return;
  String written;
  // A URI can be read and yet have a path that its text could not show unambiguously; such a
  // refusal ends the check.
  if (!Succeeds([&] { written = UnparseUri(uri); }, {kAmbiguousUriPath})) return;

  // No error is excused here, as the text comes from the writer.
  const UriComponents again = ParseUri(written);
  Require(again.scheme == uri.scheme && again.path == uri.path && again.query == uri.query &&
              again.fragment == uri.fragment,
          "a URI survives its text");
  // User info and port are parts of an authority, so they are compared only where there is a host.
  if (!uri.host.empty()) {
    Require(again.userInfo == uri.userInfo && again.port == uri.port, "an authority survives");
  }
}

}  // namespace

void Fuzz::Run(std::string_view input) {
  const String text = ToUtf16String(input);
  CheckCoding(text);
  CheckUri(text);
}
