# Helpers shared by the subsystem folders and the tests.

# pharmacy_library(NAME FOLDER DEPENDS...)
# One static library per folder; every .cpp directly in the folder belongs to it, so a new
# window only needs its files (and its form in src/forms). A subsystem's widget-free code
# lives in its core/ subfolder, a library of its own (NAME_core) that links no Qt Widgets.
function(pharmacy_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# pharmacy_tests(EXE MAIN file FOLDERS folder... LIBS lib...)
# Builds one test executable from every .cpp in the FOLDERS plus MAIN (the test main: with or
# without a QApplication), and registers one ctest entry per test class. A file declares its
# classes with lines of the form
#   PHARMA_TEST(ClassName, Plain)        -> ClassName
#   PHARMA_TEST(ClassName, BothEngines)  -> ClassName.sqlite and ClassName.psql
# Folders without a *_test.cpp make no executable.
function(pharmacy_tests exe)
  cmake_parse_arguments(T "" "MAIN" "FOLDERS;LIBS" ${ARGN})
  set(sources)
  set(testfiles)
  foreach(folder ${T_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    list(APPEND sources ${found})
    file(GLOB found CONFIGURE_DEPENDS ${folder}/*_test.cpp)
    list(APPEND testfiles ${found})
  endforeach()
  if(NOT testfiles)
    return()
  endif()
  add_executable(${exe} ${T_MAIN} ${sources})
  target_link_libraries(${exe} PRIVATE ${T_LIBS})
  foreach(f ${testfiles})
    file(STRINGS ${f} decls REGEX "^PHARMA_TEST\\(")
    foreach(d ${decls})
      string(REGEX MATCH "^PHARMA_TEST\\(([A-Za-z0-9_]+), *([A-Za-z]+)\\)" _ "${d}")
      set(cls ${CMAKE_MATCH_1})
      set(kind ${CMAKE_MATCH_2})
      if(kind STREQUAL "BothEngines")
        foreach(engine sqlite psql)
          add_test(NAME ${cls}.${engine} COMMAND ${exe} ${cls})
          set_tests_properties(${cls}.${engine} PROPERTIES TIMEOUT ${PHARMACY_TEST_TIMEOUT}
            ENVIRONMENT "PHARMA_TEST_ENGINE=${engine};QT_QPA_PLATFORM=offscreen;${PHARMACY_TEST_ENV}"
            SKIP_REGULAR_EXPRESSION "SKIP   :.*PostgreSQL not available")
        endforeach()
      else()
        add_test(NAME ${cls} COMMAND ${exe} ${cls})
        set_tests_properties(${cls} PROPERTIES TIMEOUT ${PHARMACY_TEST_TIMEOUT}
          ENVIRONMENT "PHARMA_TEST_ENGINE=sqlite;QT_QPA_PLATFORM=offscreen;${PHARMACY_TEST_ENV}")
      endif()
    endforeach()
  endforeach()
endfunction()

# pharmacy_require_widget_free(TARGET...)
# Stops the configuration when a target reaches Qt Widgets through the libraries it links, so a
# widget-free library or test stays so.
function(pharmacy_require_widget_free)
  foreach(target ${ARGN})
    set(todo ${target})
    set(seen)
    while(todo)
      list(POP_FRONT todo t)
      if(t IN_LIST seen OR NOT TARGET ${t})
        continue()
      endif()
      list(APPEND seen ${t})
      if(t STREQUAL "Qt6::Widgets")
        message(FATAL_ERROR "${target} must not link Qt Widgets (reached through its libraries)")
      endif()
      get_target_property(type ${t} TYPE)
      get_target_property(linked ${t} INTERFACE_LINK_LIBRARIES)
      if(linked)
        list(APPEND todo ${linked})
      endif()
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(linked ${t} LINK_LIBRARIES)
        if(linked)
          list(APPEND todo ${linked})
        endif()
      endif()
    endwhile()
  endforeach()
endfunction()
