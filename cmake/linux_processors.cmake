# Reads linux-processors.txt, the one list of Linux processors the program is
# built for without a C library.

set(CLASSIFY_PROCESSOR_FIELDS preset debian machine qemu triplet calls align
  load options)

# Each line of the list as its fields, joined by "|"; the last, about, which
# is words, is left out.
function(classify_processor_lines out)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/linux-processors.txt lines
    REGEX "^[a-z]")
  set(rows)
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "[^ ]+" cells "${line}")
    list(SUBLIST cells 0 9 cells)
    list(JOIN cells "|" row)
    list(APPEND rows "${row}")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# Sets <prefix>_<field> for every field of the line whose <key> field is
# <value>; sets none when no line has it.
function(classify_processor key value prefix)
  classify_processor_lines(rows)
  list(FIND CLASSIFY_PROCESSOR_FIELDS ${key} column)
  foreach(row IN LISTS rows)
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
  classify_processor_lines(rows)
  list(FIND CLASSIFY_PROCESSOR_FIELDS ${field} column)
  set(values)
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" cells "${row}")
    list(GET cells ${column} cell)
    list(APPEND values "${cell}")
  endforeach()
  set(${out} "${values}" PARENT_SCOPE)
endfunction()
