# bgz_find_python(VAR CODE DOC): unless VAR is set already (-DVAR=...),
# caches in it the first Python 3 that runs CODE (imports, usually) without
# an error: the one CMake finds (a virtual environment first), python3 on
# PATH, then the usual system places. The Python on PATH is often not the
# one with the system's modules (pyenv, Homebrew), so all are tried.
function(bgz_find_python var code doc)
  if(${var})
    return()
  endif()
  set(Python3_FIND_VIRTUALENV FIRST)
  set(Python3_FIND_UNVERSIONED_NAMES FIRST)
  find_package(Python3 3.7 QUIET COMPONENTS Interpreter)
  foreach(candidate ${Python3_EXECUTABLE} python3 /usr/bin/python3 /usr/local/bin/python3
                    /opt/homebrew/bin/python3)
    find_program(BGZ_PYTHON_CANDIDATE ${candidate})
    set(path ${BGZ_PYTHON_CANDIDATE})
    unset(BGZ_PYTHON_CANDIDATE CACHE)
    if(path)
      execute_process(COMMAND ${path} -c "${code}" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
      if(failed EQUAL 0)
        set(${var} ${path} CACHE FILEPATH "${doc}")
        return()
      endif()
    endif()
  endforeach()
endfunction()
