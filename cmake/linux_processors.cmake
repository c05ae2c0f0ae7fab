# Reads linux-processors.txt, the one list of Linux processors the program is
# built for without a C library: once, into CLASSIFY_PROCESSOR_LINES, each
# line with "|" between its fields (the last, about, is words, and unread).

set(CLASSIFY_PROCESSOR_FIELDS preset debian machine qemu triplet calls align
  load options cpu)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/linux-processors.txt
  CLASSIFY_PROCESSOR_LINES REGEX "^[a-z]")
list(TRANSFORM CLASSIFY_PROCESSOR_LINES REPLACE " +" "|")

# Sets <prefix>_<field> for every field of the line whose <key> field is
# <value>; sets none when no line has it.
function(classify_processor key value prefix)
  list(FIND CLASSIFY_PROCESSOR_FIELDS ${key} column)
  foreach(row IN LISTS CLASSIFY_PROCESSOR_LINES)
    string(REPLACE "|" ";" cells "${row}")
    list(GET cells ${column} cell)
    if(cell STREQUAL value)
      foreach(field IN LISTS CLASSIFY_PROCESSOR_FIELDS)
        list(POP_FRONT cells cell)
        set(${prefix}_${field} "${cell}" PARENT_SCOPE)
      endforeach()
      return()
    endif()
  endforeach()
endfunction()

# One field of every line, in the list's order.
function(classify_processor_field field out)
  list(FIND CLASSIFY_PROCESSOR_FIELDS ${field} column)
  set(values)
  foreach(row IN LISTS CLASSIFY_PROCESSOR_LINES)
    string(REPLACE "|" ";" cells "${row}")
    list(GET cells ${column} cell)
    list(APPEND values "${cell}")
  endforeach()
  set(${out} "${values}" PARENT_SCOPE)
endfunction()
