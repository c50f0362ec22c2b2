# The World Magnetic Model's coefficients are compiled into the program from
# the shipped coefficient file (data/wmm), so no file lookup can fail at run
# time, wherever the program is run from. Run as a script
# (cmake -DCOF=... -DOUT=... -P) it writes the table; included, it adds the
# step that runs it.
if(CMAKE_SCRIPT_MODE_FILE)
  file(STRINGS ${COF} lines)
  list(POP_FRONT lines header)
  string(REGEX MATCH "^ *([0-9.]+) +([^ ]+)" matched "${header}")
  if(NOT matched)
    message(FATAL_ERROR "${COF}: no epoch and model name in its first line")
  endif()
  set(epoch ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  set(rows "")
  set(count 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^9999")
      break()
    endif()
    string(REGEX MATCH "^ *([0-9]+) +([0-9]+) +([-0-9.]+) +([-0-9.]+) +([-0-9.]+) +([-0-9.]+) *$" matched "${line}")
    if(NOT matched)
      message(FATAL_ERROR "${COF}: a line that is no coefficient: ${line}")
    endif()
    string(APPEND rows "    {${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4}, ${CMAKE_MATCH_5}, ${CMAKE_MATCH_6}},\n")
    math(EXPR count "${count} + 1")
  endforeach()
  file(WRITE ${OUT}.tmp
"// Made at build time from ${COF} by cmake/wmm_coefficients.cmake.
#include \"nav/magnetic_model.h\"

const MagneticModelTable WORLD_MAGNETIC_MODEL = {\"${name}\", ${epoch}, ${count}, {\n${rows}}};
")
  file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}.tmp)
  return()
endif()

set(ROVAN_WMM_COF ${CMAKE_SOURCE_DIR}/data/wmm/WMM2025.COF)
set(ROVAN_WMM_CPP ${CMAKE_BINARY_DIR}/generated/wmm_coefficients.cpp)
add_custom_command(
  OUTPUT ${ROVAN_WMM_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -DCOF=${ROVAN_WMM_COF} -DOUT=${ROVAN_WMM_CPP} -P ${CMAKE_SOURCE_DIR}/cmake/wmm_coefficients.cmake
  DEPENDS ${ROVAN_WMM_COF} ${CMAKE_SOURCE_DIR}/cmake/wmm_coefficients.cmake
  COMMENT "Compiling in the World Magnetic Model's coefficients")
