/* Runs a command with no usable standard output handle, so the end-to-end
 * tests can check that the program stays silent and still exits 0 when
 * there is nowhere to write. Closing fd 1 under Wine does not give that:
 * Wine reuses the fd for something else and the child still sees a handle.
 *
 *   launch_without_stdout [--null] PROGRAM [ARG...]
 *
 * The child gets INVALID_HANDLE_VALUE as its standard output, or NULL with
 * --null; standard input and standard error are the launcher's own. The
 * launcher exits with the child's exit code, or 127 if it could not start it.
 *
 * Build: i686-w64-mingw32-gcc -municode -static launch_without_stdout.c
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

/* Appends one argument quoted so that the child's CommandLineToArgvW (and
 * the C runtime's parser) gives back exactly the original string. */
static wchar_t *append_quoted(wchar_t *out, const wchar_t *arg) {
  const wchar_t *p;
  int needs_quotes = (*arg == L'\0') || wcspbrk(arg, L" \t\n\v\"") != NULL;

  if (!needs_quotes) {
    size_t n = wcslen(arg);
    memcpy(out, arg, n * sizeof *out);
    return out + n;
  }
  *out++ = L'"';
  for (p = arg;; ++p) {
    size_t backslashes = 0;
    while (*p == L'\\') {
      ++backslashes;
      ++p;
    }
    if (*p == L'\0') {
      /* Doubled so the closing quote is not taken as escaped. */
      for (size_t i = 0; i < backslashes * 2; ++i) *out++ = L'\\';
      break;
    }
    if (*p == L'"') {
      for (size_t i = 0; i < backslashes * 2 + 1; ++i) *out++ = L'\\';
      *out++ = L'"';
    } else {
      for (size_t i = 0; i < backslashes; ++i) *out++ = L'\\';
      *out++ = *p;
    }
  }
  *out++ = L'"';
  return out;
}

static HANDLE inheritable(DWORD which) {
  HANDLE h = GetStdHandle(which);
  /* Console handles may refuse this; inheriting them still works then. */
  if (h != NULL && h != INVALID_HANDLE_VALUE)
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return h;
}

int wmain(int argc, wchar_t **argv) {
  int first = 1;
  HANDLE out = INVALID_HANDLE_VALUE;
  size_t size = 1;
  wchar_t *cmdline, *end;
  STARTUPINFOW si;
  PROCESS_INFORMATION pi;
  DWORD code = 127;

  if (argc > 1 && wcscmp(argv[1], L"--null") == 0) {
    out = NULL;
    first = 2;
  }
  if (first >= argc) {
    fputs("usage: launch_without_stdout [--null] PROGRAM [ARG...]\n", stderr);
    return 127;
  }

  /* Worst case per argument: every character escaped, plus quotes and a space.
   */
  for (int i = first; i < argc; ++i) size += wcslen(argv[i]) * 2 + 3;
  cmdline = malloc(size * sizeof *cmdline);
  if (cmdline == NULL) return 127;
  end = cmdline;
  for (int i = first; i < argc; ++i) {
    if (i > first) *end++ = L' ';
    end = append_quoted(end, argv[i]);
  }
  *end = L'\0';

  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inheritable(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = inheritable(STD_ERROR_HANDLE);

  if (!CreateProcessW(NULL, cmdline, NULL, NULL, TRUE, 0, NULL, NULL, &si,
                      &pi)) {
    fprintf(stderr, "launch_without_stdout: cannot start child (error %lu)\n",
            (unsigned long)GetLastError());
    free(cmdline);
    return 127;
  }
  free(cmdline);
  WaitForSingleObject(pi.hProcess, INFINITE);
  if (!GetExitCodeProcess(pi.hProcess, &code)) code = 127;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return (int)code;
}
