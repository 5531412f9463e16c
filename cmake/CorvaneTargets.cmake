# Every target records only the shared libraries it uses itself (a library listed for another's
# sake is not loaded), and the linker sorts the symbol tables for faster lookups at load time.
add_link_options(LINKER:--as-needed LINKER:-O1)

include(GenerateExportHeader)

# corvane_library(<name> [STATIC] [INTERNALS] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A library whose facade headers live in <folder>/include and whose code lives in <folder>/src.
# Libraries are shared by default: process-wide state (the name table, the walker's document)
# must exist once even when several deliverables link the same layer.
# Only what the facades mark with <NAME>_EXPORT (from the generated "<name>_export.h") is
# visible outside a shared library; everything else is bound inside it at link time.
#
# INTERNALS: tests (and benchmarks) that reach the classes in src/ link <name>_internals instead
# of <name>: the same compiled objects, put into their own executable. The code is compiled once,
# and exports stay limited to the facades in every build, where exporting whatever tests touch
# would keep most of a library visible. Such an executable must not load lib<name>.so as well
# (two copies, each with its own process-wide state): corvane_check_one_copy checks each one
# after linking.
function(corvane_library name)
  cmake_parse_arguments(ARG "STATIC;INTERNALS" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY CORVANE_LIBRARIES ${name})
  set(exports ${CMAKE_BINARY_DIR}/exports)
  string(TOUPPER ${name} upper)
  if(ARG_STATIC)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_compile_definitions(${name} PUBLIC ${upper}_STATIC_DEFINE)
    set(code ${name})
  elseif(ARG_INTERNALS)
    add_library(${name}_objects OBJECT ${ARG_SOURCES})
    target_compile_definitions(${name}_objects PRIVATE ${name}_EXPORTS)
    target_include_directories(${name}_objects PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include ${exports}
                                               PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name}_objects PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects>)
    set(code ${name}_objects)

    add_library(${name}_internals INTERFACE)
    target_include_directories(${name}_internals INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include
                                                           ${CMAKE_CURRENT_SOURCE_DIR}/src ${exports})
    target_link_libraries(${name}_internals INTERFACE $<TARGET_OBJECTS:${name}_objects>
                                                      ${ARG_PUBLIC_LIBS} ${ARG_PRIVATE_LIBS})
    add_dependencies(${name}_internals ${name}_objects)
  else()
    add_library(${name} SHARED ${ARG_SOURCES})
    set(code ${name})
  endif()
  if(NOT ARG_STATIC)
    # What an installed program needs beside it; the libraries find each other in their folder.
    set_property(GLOBAL APPEND PROPERTY CORVANE_SHARED_LIBRARIES ${name})
    set_target_properties(${name} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
  endif()
  set_target_properties(${code} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  generate_export_header(${name} EXPORT_FILE_NAME ${exports}/${name}_export.h)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include ${exports}
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# corvane_check_one_copy(<target> <libs...>): after linking, checks that an executable given the
# objects of a library through <name>_internals (directly or through a helper library among
# <libs>) does not also load lib<name>.so.
function(corvane_check_one_copy target)
  set(held)
  foreach(lib IN LISTS ARGN)
    set(items ${lib})
    if(TARGET ${lib})
      get_target_property(interface ${lib} INTERFACE_LINK_LIBRARIES)
      if(interface)
        list(APPEND items ${interface})
      endif()
    endif()
    foreach(item IN LISTS items)
      if(item MATCHES "^([A-Za-z0-9_]+)_internals$")
        list(APPEND held ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  if(held)
    list(REMOVE_DUPLICATES held)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> "-DLIBS=${held}"
              -P ${PROJECT_SOURCE_DIR}/cmake/CheckOneCopy.cmake
      VERBATIM)
  endif()
endfunction()

# corvane_test(<name> SOURCES ... LIBS ... [ENVIRONMENT VAR=value ...]): one GoogleTest executable,
# registered with CTest.
# Tests run from the project root so that they can reach ../shared/corpus by its relative path.
function(corvane_test name)
  if(NOT CORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  corvane_check_one_copy(${name} ${ARG_LIBS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(properties TIMEOUT ${ARG_TIMEOUT})
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${properties})
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(corvane_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS dirs)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# corvane_install_tool(<target>): installs a command-line tool users run beside the program.
# Installed, it finds the libraries one folder up; in the build tree (tools/NAME/NAME) two. It
# links with both, as the libraries do with theirs: a run path rewritten on installing would be
# padded with empty entries in the build tree, which name the folder a program is started from.
function(corvane_install_tool target)
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON
                        INSTALL_RPATH "$ORIGIN/../${CORVANE_LIBDIR};$ORIGIN/../../${CORVANE_LIBDIR}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY CORVANE_INSTALLED_TOOLS ${target})
endfunction()

# corvane_uses_headers(<library> <host>): <library> uses only declarations of <host>'s facade
# headers, without linking it: a module that <host> opens at run time and that implements the
# interface <host> declares, or a static part of <host> that works on <host>'s types.
function(corvane_uses_headers library host)
  target_include_directories(${library} PRIVATE $<TARGET_PROPERTY:${host},INTERFACE_INCLUDE_DIRECTORIES>)
  set_property(GLOBAL APPEND PROPERTY CORVANE_USES_HEADERS "${library}:${host}")
endfunction()
