/*
 * Selects the platform's own table as the process's Windows operations.
 */
#include "runtime/windows_ops.h"

namespace rt {

const WindowsOps& process_windows_ops() noexcept {
  return platform_windows_ops();
}

}  // namespace rt
