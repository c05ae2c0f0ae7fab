// The Windows code the program reports for an errno value, for the backends
// that speak to a POSIX kernel.
#pragma once

#include <cerrno>

#include "platform/error_codes.h"

namespace classify::platform {

constexpr ErrorCode ErrorFromErrno(int error) {
  switch (error) {
    case EBADF:
      return kInvalidHandle;
    case EACCES:
    case EPERM:
      return kAccessDenied;
    case ENOENT:
      return kFileNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kNotEnoughSpace;
    case EPIPE:
      return kNoData;
    case EIO:
      return kIoDevice;
    case EISDIR:
      return kInvalidFunction;
    case EINVAL:
      return kInvalidParameter;
    default:
      return kGeneralFailure;
  }
}

}  // namespace classify::platform
