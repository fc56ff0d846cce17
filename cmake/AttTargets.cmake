# att_library(NAME SOURCES... [LIBS ...]): a static library of one subsystem folder,
# with the project's warnings and the folder root on the include path.
function(att_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ATT_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# att_program(NAME SOURCES... [LIBS ...]): one of the suite's executables.
function(att_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${ATT_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()

# att_test(NAME [X11] SOURCES... [LIBS ...]): a GoogleTest executable registered with CTest.
# Tests run offscreen (X11: on an X server of their own), each with its own temporary
# registry (see tests/support); the source tree's folder reaches them through
# att::test::sourceDir() (tests/support/SourceDir.h), compiled into that one file so that
# the other objects stay alike in every clone of the tree.
# The time limit only ends a test that hangs: the heaviest database runs take about two
# minutes alone under the sanitizers, and several times that while every core runs others.
function(att_test name)
  cmake_parse_arguments(A "X11" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${ATT_WARNINGS})
  # X11: the program runs its windows on an X server of its own (Xvfb) instead of offscreen.
  if(A_X11)
    set(main att_testsupport_x11)
    set(platform xcb)
  else()
    set(main att_testsupport)
    set(platform offscreen)
  endif()
  target_link_libraries(${name} PRIVATE ${main} ${A_LIBS} GTest::gmock GTest::gtest)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${name}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${platform}"
               TIMEOUT 900)
endfunction()

# att_add_subfolders(): adds every direct subfolder of the current folder that has a
# CMakeLists.txt (programs, tools and benchmarks each live in a folder of their own).
function(att_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(d IN LISTS dirs)
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()
