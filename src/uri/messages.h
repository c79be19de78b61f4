#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Common, EmptyUriKey, "The URI is empty.")
ZQM_MESSAGE(Common, UriCharacterKey, "The URI holds a character that must be percent-encoded.")
ZQM_MESSAGE(Common, UriSyntaxKey, "The URI is malformed.")
ZQM_MESSAGE(Common, UriPortKey, "The port of the URI is too large.")
ZQM_MESSAGE(Common, UriNotUtf8Key, "A part of the URI does not decode to valid UTF-8.")
ZQM_MESSAGE(Common, AmbiguousUriPathKey,
            "The path of a URI without a host cannot begin with two slashes.")
ZQM_MESSAGE(Common, NotHexDigitKey, "The character is not a hexadecimal digit.")
ZQM_MESSAGE(Common, BadEscapeKey, "A percent sign must be followed by two hexadecimal digits.")
