# Sourced by the scripts that build, make and check the release files: what
# those files are stamped with, worked out in this one place. The same commit
# gives the same bytes: every file's time is the commit's.
: "${SOURCE_DATE_EPOCH:=$(git log -1 --format=%ct 2>/dev/null || echo 0)}"
export SOURCE_DATE_EPOCH
# The project's version, written once, in VERSION: a release's, or after
# it the next patch version followed by ~dev (CMakeLists.txt says why).
version=$(<"$(dirname "${BASH_SOURCE[0]}")/../../VERSION")
# What the build says of the program, read where CMake has it: its one-line
# description, its publisher and licence, and the project's address, where
# the release files are published unless CLASSIFY_RELEASE_ADDRESS names
# another.
stamp_top=$(dirname "${BASH_SOURCE[0]}")/../..
summary=$(sed -n 's/^set(CLASSIFY_SUMMARY "\(.*\)")$/\1/p' "$stamp_top/CMakeLists.txt")
homepage=$(sed -n 's/^ *HOMEPAGE_URL "\(.*\)")$/\1/p' "$stamp_top/CMakeLists.txt")
publisher=$(sed -n 's/^set(CPACK_PACKAGE_VENDOR "\(.*\)")$/\1/p' "$stamp_top/cmake/package_description.cmake")
licence=$(sed -n 's/^set(CLASSIFY_LICENSE \(.*\))$/\1/p' "$stamp_top/cmake/package_description.cmake")
release_address=${CLASSIFY_RELEASE_ADDRESS:-$homepage}

# The packages' file names, by their system's name for the processor and,
# for an RPM or a pacman package, the package's release (the build's is 1).
deb_file() { echo "classify_${version}_$1.deb"; }
rpm_file() { echo "classify-$version-${2:-1}.$1.rpm"; }
pacman_file() { echo "classify-$version-${2:-1}-$1.pkg.tar.zst"; }
