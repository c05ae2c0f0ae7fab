# Sourced by the scripts that build, make and check the release files: what
# those files are stamped with, worked out in this one place. The same commit
# gives the same bytes: every file's time is the commit's.
: "${SOURCE_DATE_EPOCH:=$(git log -1 --format=%ct 2>/dev/null || echo 0)}"
export SOURCE_DATE_EPOCH
# The project's version, written once, in VERSION.
version=$(<"$(dirname "${BASH_SOURCE[0]}")/../../VERSION")
# What the build says of the program, read where CMake has it: its one-line
# description and the project's address, where the release files are
# published unless CLASSIFY_RELEASE_ADDRESS names another.
summary=$(sed -n 's/^set(CLASSIFY_SUMMARY "\(.*\)")$/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt")
homepage=$(sed -n 's/^ *HOMEPAGE_URL "\(.*\)")$/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt")
release_address=${CLASSIFY_RELEASE_ADDRESS:-$homepage}
