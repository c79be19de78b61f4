#pragma once

#include "common/error/error.h"

namespace File {

// The error of the system call that has just failed, with errno as its cause. Well-known errno
// values have codes of their own (ENOENT gives kNotFound); the others get `code` and `key`.
// One path goes into the narrow field "path", two into "path1" and "path2". Leaves errno alone.
Common::Error MakeFileError(Common::ErrorCode code, const Common::MessageKey& key,
                            const char* path1 = nullptr, const char* path2 = nullptr,
                            Common::LineTag where = Common::LineTag::Here());

}  // namespace File
