// Every errno the Linux backend tells apart, with the Windows code it
// reports for it, and one it does not know.
#pragma once

#include <cerrno>

#include "platform/error_codes.h"

namespace classify::test {

struct ErrnoRow {
  int error;
  ErrorCode code;
};

inline constexpr ErrnoRow kErrnoTable[] =
    {
        {EBADF, 6},    {EACCES, 5},      {EPERM, 5},    {ENOENT, 2},
        {EMFILE, 4},   {ENFILE, 4},      {ENOSPC, 112}, {EFBIG, 112},
        {EDQUOT, 112}, {EPIPE, 232},     {EIO, 1117},   {EISDIR, 1},
        {EINVAL, 87},  {ECONNRESET, 31},  // any other: the device failed
};

}  // namespace classify::test
