/* The least a run of typetest can cost on Linux: the same 66 bytes in the
 * same three write(2) calls, from a static C program. */
#include <unistd.h>

static const char kInt[] = "int->65000\n";
static const char kList[] =
    "[]string->[\"\xd1\x81\xd1\x82\xd1\x80\xd0\xbe\xd0\xba\xd0\xb0" "1\" "
    "\"\xd1\x81\xd1\x82\xd1\x80\xd0\xbe\xd0\xba\xd0\xb0" "2\"]\n";

int main(void) {
  /* As in typetest, a failed write is not examined. */
  if (write(1, kInt, sizeof kInt - 1) < 0) {}
  if (write(1, kInt, sizeof kInt - 1) < 0) {}
  if (write(1, kList, sizeof kList - 1) < 0) {}
  return 0;
}
