# Writes a database made by "quillmark-cli init" at DB unless one is there already.
if(EXISTS "${DB}")
  return()
endif()
execute_process(COMMAND "${CLI}" --db "${DB}" init RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${DB}")
  message(FATAL_ERROR "could not create ${DB}")
endif()
