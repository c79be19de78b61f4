/*
 * Supplies the texts for refused tokens. One text covers both a malformed token and a wrong
 * signature, while a missing claim has its own. None has a placeholder: the name of a missing
 * claim travels in the error's field "field".
 */
#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Network::JWT, UnsupportedAlgorithmKey,
            "The token's signature algorithm is not supported.")
ZQM_MESSAGE(Network::JWT, UnusableKeyKey, "The key does not suit the token's signature algorithm.")
ZQM_MESSAGE(Network::JWT, SignatureFailedKey, "The token's signature could not be computed.")
ZQM_MESSAGE(Network::JWT, MalformedTokenKey, "The token is malformed or its signature is wrong.")
ZQM_MESSAGE(Network::JWT, MissingClaimKey, "The token lacks a required claim.")
ZQM_MESSAGE(Network::JWT, TokenExpiredKey, "The token has expired.")
ZQM_MESSAGE(Network::JWT, TokenNotYetValidKey, "The token is not valid yet.")
ZQM_MESSAGE(Network::JWT, AudienceMismatchKey, "The token was issued for another audience.")
ZQM_MESSAGE(Network::JWT, IssuerMismatchKey, "The token comes from another issuer.")
