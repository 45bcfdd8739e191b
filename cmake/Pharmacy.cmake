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

# pharmacy_tests(EXE FOLDER LIBS...)
# Builds one test executable from every *_test.cpp in FOLDER plus the common test main, and
# registers one ctest entry per test class. A file declares its classes with lines of the form
#   PHARMA_TEST(ClassName, Plain)        -> ClassName
#   PHARMA_TEST(ClassName, BothEngines)  -> ClassName.sqlite and ClassName.psql
function(pharmacy_tests exe folder)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE testcommon ${ARGN})
  file(GLOB testfiles CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  foreach(f ${testfiles})
    file(STRINGS ${f} decls REGEX "^PHARMA_TEST\\(")
    foreach(d ${decls})
      string(REGEX MATCH "^PHARMA_TEST\\(([A-Za-z0-9_]+), *([A-Za-z]+)\\)" _ "${d}")
      set(cls ${CMAKE_MATCH_1})
      set(kind ${CMAKE_MATCH_2})
      if(kind STREQUAL "BothEngines")
        foreach(engine sqlite psql)
          add_test(NAME ${cls}.${engine} COMMAND ${exe} ${cls})
          set_tests_properties(${cls}.${engine} PROPERTIES TIMEOUT 300
            ENVIRONMENT "PHARMA_TEST_ENGINE=${engine};QT_QPA_PLATFORM=offscreen"
            SKIP_REGULAR_EXPRESSION "SKIP   :.*PostgreSQL not available")
        endforeach()
      else()
        add_test(NAME ${cls} COMMAND ${exe} ${cls})
        set_tests_properties(${cls} PROPERTIES TIMEOUT 300
          ENVIRONMENT "PHARMA_TEST_ENGINE=sqlite;QT_QPA_PLATFORM=offscreen")
      endif()
    endforeach()
  endforeach()
endfunction()
