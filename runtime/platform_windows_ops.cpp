/*
 * Supplies one constant table of pointers to the platform's own console and file calls.
 */
#include "runtime/windows_ops.h"

namespace rt {

const WindowsOps& platform_windows_ops() noexcept {
  static constexpr WindowsOps ops{&::GetStdHandle, &::GetConsoleMode,
                                  &::WriteConsoleW, &::WriteFile};
  return ops;
}

}  // namespace rt
