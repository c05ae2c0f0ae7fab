# Reads targets.txt, the one list of the targets the program is built for:
# once, into CLASSIFY_TARGET_LINES, each line with "|" between its fields,
# named in CLASSIFY_TARGET_FIELDS as the list's header line names them (the
# last, about, is words, and unread).

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/targets.txt CLASSIFY_TARGET_FIELDS
  REGEX "^#system ")
string(REGEX REPLACE "^#| +about$" "" CLASSIFY_TARGET_FIELDS
  "${CLASSIFY_TARGET_FIELDS}")
string(REGEX REPLACE " +" ";" CLASSIFY_TARGET_FIELDS "${CLASSIFY_TARGET_FIELDS}")
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/targets.txt CLASSIFY_TARGET_LINES
  REGEX "^[a-z]")
list(TRANSFORM CLASSIFY_TARGET_LINES REPLACE " +" "|")

# Sets <prefix>_<field> for every field of the <system>'s line whose <key>
# field is <value>; sets none when no line has it.
function(classify_target system key value prefix)
  list(FIND CLASSIFY_TARGET_FIELDS ${key} column)
  foreach(row IN LISTS CLASSIFY_TARGET_LINES)
    string(REPLACE "|" ";" cells "${row}")
    list(GET cells 0 row_system)
    list(GET cells ${column} cell)
    if(row_system STREQUAL system AND cell STREQUAL value)
      foreach(field IN LISTS CLASSIFY_TARGET_FIELDS)
        list(POP_FRONT cells cell)
        set(${prefix}_${field} "${cell}" PARENT_SCOPE)
      endforeach()
      return()
    endif()
  endforeach()
endfunction()

# In a toolchain file: sets target_<field> for the target its preset names
# (CLASSIFY_ARCHITECTURE) among the <system>'s, built by <compiler> (first or
# only of its compilers), or stops; the compiler's checks read the toolchain
# file again with that name.
macro(classify_toolchain_target system compiler)
  classify_target(${system} preset "${CLASSIFY_ARCHITECTURE}" target)
  string(REGEX REPLACE "/.*" "" target_first_compiler "${target_compiler}")
  if(NOT DEFINED target_triplet OR
     NOT target_first_compiler STREQUAL "${compiler}")
    message(FATAL_ERROR "classify: no ${system} target built by ${compiler} "
      "named \"${CLASSIFY_ARCHITECTURE}\" in cmake/targets.txt")
  endif()
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CLASSIFY_ARCHITECTURE)
endmacro()

# One field of every line of the <system>'s, in the list's order.
function(classify_target_field system field out)
  list(FIND CLASSIFY_TARGET_FIELDS ${field} column)
  set(values)
  foreach(row IN LISTS CLASSIFY_TARGET_LINES)
    string(REPLACE "|" ";" cells "${row}")
    list(GET cells 0 row_system)
    list(GET cells ${column} cell)
    if(row_system STREQUAL system)
      list(APPEND values "${cell}")
    endif()
  endforeach()
  set(${out} "${values}" PARENT_SCOPE)
endfunction()

# Finds the host's QEMU for a processor, by QEMU's name for it, into the
# cache variable <variable>. Debian 12 and 13 name its static programs
# -static; Debian 14's are all static, and have no such names.
macro(classify_find_qemu variable processor)
  find_program(${variable} NAMES qemu-${processor}-static qemu-${processor})
endmacro()
