/* The least a run of typetest can cost on Linux: the same 66 bytes in the
 * same three write(2) calls, from a static C program. */
#include <unistd.h>

static const char kInt[] = "int->65000\n";
static const char kList[] = "[]string->[\"строка1\" \"строка2\"]\n";

/* As in typetest, a failed write is not examined. */
static void put(const char* line, size_t size) {
  ssize_t written = write(1, line, size);
  (void)written;
}

int main(void) {
  put(kInt, sizeof kInt - 1);
  put(kInt, sizeof kInt - 1);
  put(kList, sizeof kList - 1);
  return 0;
}
