#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Http::Curl, RequestFailedKey, "The HTTP request could not be completed.")
ZQM_MESSAGE(Http::Curl, ServerFailureKey, "The request to the server '{0}' failed: {1}")
ZQM_MESSAGE(Http::Curl, CaLocationUnknownKey,
            "No file of CA certificates is configured, so the system's certificates are trusted.")
ZQM_MESSAGE(Http::Curl, CaLocationFoundKey, "Using the CA certificates of '{0}'.")

// Where the registry keeps the machine's TLS settings.
ZQM_MESSAGE(Http::Curl, TlsSettingsPathKey, "Software\\Brenvik\\Global\\Tls")
ZQM_MESSAGE(Http::Curl, CaLocationValueKey, "CACertificatesLocation")
ZQM_MESSAGE(Http::Curl, VerifyPeerValueKey, "VerifyPeer")
ZQM_MESSAGE(Http::Curl, VerifyHostValueKey, "VerifyHost")
