/*
 * A plain user name and password pair, compared member by member.
 */
#pragma once

#include "common/text/string.h"

namespace Common {

struct Credentials {
  String UserName;
  String Password;

  friend bool operator==(const Credentials&, const Credentials&) = default;
};

}  // namespace Common
