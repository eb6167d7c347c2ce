# shellcheck shell=bash disable=SC2034  # its variables are for the scripts that source it
# Sourced first by every script of the tree, from a folder just below its top:
#   . "$(dirname "$0")/preamble.sh"
# Strict mode, the tree's top, the build directory (build/, or $TESTTOOL_BUILD_DIR) and the
# prefix that runs a command as root.
set -euo pipefail
# The system tools the scripts call (runuser, localedef, ip, sshd, mariadbd) live in sbin,
# which a plain user's PATH, sudo -E and su without - leave out.
for dir in /usr/local/sbin /usr/sbin /sbin; do
    case :$PATH: in *:$dir:*) ;; *) PATH=$PATH:$dir ;; esac
done
export PATH
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TESTTOOL_BUILD_DIR:-$top/build}
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# Installs the missing packages once per command: install_deps for the window, the server
# and the build, install_deps --tests for everything. The scripts that this one runs inherit
# TESTTOOL_DEPS_INSTALLED (what was installed) and leave that be.
install_deps() {
    local wanted=${1:-window}
    case ${TESTTOOL_DEPS_INSTALLED:-}:$wanted in
        --tests:* | window:window) return ;;
    esac
    "$top/scripts/install-deps" "$@"
    export TESTTOOL_DEPS_INSTALLED=$wanted
}
