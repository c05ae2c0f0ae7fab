# Run as the zip is staged: signs each staged executable with an Authenticode
# signature (SHA-256) where CLASSIFY_AUTHENTICODE_CERT and
# CLASSIFY_AUTHENTICODE_KEY name the maintainer's certificate and its key
# (scripts/release.sh). Dated by SOURCE_DATE_EPOCH, so that the same key
# signs the same bytes the same way. Run alone, with
# -DCLASSIFY_AUTHENTICODE_FILES=a;b -P, it signs those files (the MSIs).
if("$ENV{CLASSIFY_AUTHENTICODE_CERT}" STREQUAL "" OR
   "$ENV{CLASSIFY_AUTHENTICODE_KEY}" STREQUAL "")
  return()
endif()
set(options -h sha256 -n classify -certs "$ENV{CLASSIFY_AUTHENTICODE_CERT}"
  -key "$ENV{CLASSIFY_AUTHENTICODE_KEY}")
if(NOT "$ENV{CLASSIFY_AUTHENTICODE_PASSWORD_FILE}" STREQUAL "")
  list(APPEND options -readpass "$ENV{CLASSIFY_AUTHENTICODE_PASSWORD_FILE}")
endif()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  list(APPEND options -time "$ENV{SOURCE_DATE_EPOCH}")
endif()
if(DEFINED CLASSIFY_AUTHENTICODE_FILES)
  set(executables ${CLASSIFY_AUTHENTICODE_FILES})
else()
  file(GLOB executables "${CMAKE_INSTALL_PREFIX}/*/*/classify.exe")
endif()
foreach(executable IN LISTS executables)
  execute_process(COMMAND osslsigncode sign ${options}
    -in "${executable}" -out "${executable}.signed"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME "${executable}.signed" "${executable}")
endforeach()
