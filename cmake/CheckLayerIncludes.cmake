# A layer includes nothing above it: every header of ours that a file under
# DIR includes lies in one of the folders ALLOWED (relative to src/). With
# QTCORE_DIR, the Qt headers it includes are QtCore's only (no widgets, no
# painting, no SQL). Fails (and so fails the build) on an include that points
# up.
#   cmake -DDIR=<src/store> -DALLOWED=store,common,core [-DQTCORE_DIR=<QtCore include folder>]
#         -DSTAMP=<file> -P CheckLayerIncludes.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
file(GLOB_RECURSE files "${DIR}/*.h" "${DIR}/*.cpp")
set(faults)
foreach(f IN LISTS files)
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(h "${CMAKE_MATCH_1}")
      string(REGEX MATCH "^[^/]+/" folder "${h}")
      string(REGEX REPLACE "/$" "" folder "${folder}")
      if(NOT folder IN_LIST ALLOWED)
        list(APPEND faults "${f}: \"${h}\"")
      endif()
    elseif(DEFINED QTCORE_DIR AND line MATCHES "#[ \t]*include[ \t]*<(Q[^>]*)>")
      set(h "${CMAKE_MATCH_1}")
      if(h MATCHES "^QtCore/")
        continue()
      endif()
      if(h MATCHES "/" OR NOT EXISTS "${QTCORE_DIR}/${h}")
        list(APPEND faults "${f}: <${h}> (QtCore only: no Widgets, Gui or Sql)")
      endif()
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  list(JOIN ALLOWED ", " allowed)
  message(FATAL_ERROR "${DIR} includes a header of a layer above it (only ${allowed}):\n  ${text}")
endif()
file(WRITE "${STAMP}" "ok\n")
