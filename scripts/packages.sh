# Sourced by the scripts beside it: installs Debian packages that are missing.
#
# ensure_packages PACKAGE...   installs the missing ones with apt-get when run
#                              as root; otherwise names them and fails.
# The i386 architecture is added first when a package asks for it (":i386").

ensure_packages() {
  missing=""
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
        grep -q "install ok installed"; then
      missing="$missing $package"
    fi
  done
  [ -z "$missing" ] && return 0

  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages:$missing" >&2
    case "$missing" in
      *:i386*) echo "install them as root with: dpkg --add-architecture i386 && apt-get update && apt-get install -y$missing" >&2 ;;
      *) echo "install them as root with: apt-get update && apt-get install -y$missing" >&2 ;;
    esac
    return 1
  fi

  echo "installing:$missing" >&2
  case "$missing" in
    *:i386*)
      dpkg --print-foreign-architectures | grep -qx i386 ||
        dpkg --add-architecture i386 ;;
  esac
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq &&
    # shellcheck disable=SC2086
    apt-get install -y -qq $missing >/dev/null
}
