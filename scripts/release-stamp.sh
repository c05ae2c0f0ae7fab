# Sourced by the scripts that make and check the release files: what those
# files are stamped with, worked out in this one place. The same commit gives
# the same bytes: every file's time is the commit's.
: "${SOURCE_DATE_EPOCH:=$(git log -1 --format=%ct 2>/dev/null || echo 0)}"
export SOURCE_DATE_EPOCH
# The project's version, as the release build was configured with it (none
# before that build).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt 2>/dev/null || true)
