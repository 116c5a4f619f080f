# A subsystem is one folder under src/ built as one static library from every
# source file in it; DEPENDS names the subsystems below it.
function(orvante_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(orvante_${name} STATIC ${sources})
  target_include_directories(orvante_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(orvante_${name} PUBLIC ${ARG_DEPENDS})
  orvante_warnings(orvante_${name})
endfunction()

# The tests of one subsystem: every source file in the folder (the *_test.cpp
# files and the helpers they share), one executable.
function(orvante_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main)
  orvante_warnings(${name}_tests)
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ORVANTE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
