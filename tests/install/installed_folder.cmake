# An installed folder starts on the embedded database by itself: `cmake --install` into a fresh
# folder, then the program is started there until its login shows (PHARMACY_EXIT_AT_LOGIN).
# Arguments: -DBUILD=<build dir> -DPREFIX=<folder to install into>.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()
foreach(f pharmacy boot.ini boot.ini.template report/lsyd.html MEDIA translations/qtbase_zh_CN.qm data xls print)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "the installed folder lacks ${f}")
  endif()
endforeach()
file(STRINGS "${PREFIX}/boot.ini" first_password REGEX "^adminpw=.")
if(NOT first_password)
  message(FATAL_ERROR "the installed boot.ini has no first password")
endif()

# Run from another folder: the program finds its files beside itself, not in the current one.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen PHARMACY_EXIT_AT_LOGIN=1
  "${PREFIX}/pharmacy" WORKING_DIRECTORY "${BUILD}" TIMEOUT 120
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^login")
  message(FATAL_ERROR "the installed program did not reach its login (exit ${rc}): ${out} ${err}")
endif()
if(NOT EXISTS "${PREFIX}/data/pharmacy.db")
  message(FATAL_ERROR "the installed program created no database in data/")
endif()
# Nobody logged in: the first password is still there to be read.
file(STRINGS "${PREFIX}/boot.ini" still REGEX "^adminpw=.")
if(NOT still STREQUAL first_password)
  message(FATAL_ERROR "the first password left boot.ini before anybody logged in")
endif()
file(REMOVE_RECURSE "${PREFIX}")
