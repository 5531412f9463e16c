# Every target records only the shared libraries it uses itself (a library listed for another's
# sake is not loaded), and the linker sorts the symbol tables for faster lookups at load time.
add_link_options(LINKER:--as-needed LINKER:-O1)

include(GenerateExportHeader)

# corvane_library(<name> [STATIC] [INTERNALS] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A library whose facade headers live in <folder>/include and whose code lives in <folder>/src.
# Libraries are shared by default: the modules opened at run time (the drawing engine, the OCR
# engine, the window) link layers below them, and process-wide state (the name table) must exist
# once in the process (docs/DEVELOPING.md, "Process-wide state that remains").
# Only what the facades mark with <NAME>_EXPORT (from the generated "<name>_export.h") is
# visible outside a shared library; everything else is bound inside it at link time.
#
# INTERNALS: tests (and benchmarks) that reach the classes in src/ link <name>_internals instead
# of <name>: the same compiled objects, put into their own executable. The code is compiled once,
# and exports stay limited to the facades in every build, where exporting whatever tests touch
# would keep most of a library visible. Such an executable must not load lib<name>.so as well
# (two copies, each with its own process-wide state): corvane_check_one_copy checks each one
# after linking.
#
# MODULE: a library the program opens at run time (the drawing engine, the OCR engine, the window)
# or one that only such a module loads. The program holds the code of CORVANE_PROGRAM_LIBRARIES
# itself (corvane_link_objects), so a module does not load them: it compiles with their headers
# (<lib>_headers) and leaves their symbols to be bound when it is loaded, to the program's copies
# or to the shared libraries that an executable linking the module loads (they are its link
# interface). A check after linking refuses a module that would load one of them.
function(corvane_library name)
  cmake_parse_arguments(ARG "STATIC;INTERNALS;MODULE" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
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
  if(name IN_LIST CORVANE_PROGRAM_LIBRARIES)
    # What an executable that holds the library's objects links instead (corvane_link_objects).
    add_library(${name}_links INTERFACE)
    target_include_directories(${name}_links INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include ${exports})
    target_link_libraries(${name}_links INTERFACE ${ARG_PUBLIC_LIBS} ${ARG_PRIVATE_LIBS})
    # What a MODULE library compiles with, without linking the library: its headers and
    # definitions, and its public outside libraries (whose headers stay system headers).
    add_library(${name}_headers INTERFACE)
    target_include_directories(${name}_headers INTERFACE $<TARGET_PROPERTY:${name},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name}_headers INTERFACE $<TARGET_PROPERTY:${name},INTERFACE_COMPILE_DEFINITIONS>)
    foreach(lib IN LISTS ARG_PUBLIC_LIBS)
      set(outside ON)
      if(TARGET ${lib})
        get_target_property(outside ${lib} IMPORTED)
      endif()
      if(TARGET ${lib}_headers)
        target_link_libraries(${name}_headers INTERFACE ${lib}_headers)
      elseif(outside)
        target_link_libraries(${name}_headers INTERFACE ${lib})
      endif()
    endforeach()
  endif()
  set_target_properties(${code} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  generate_export_header(${name} EXPORT_FILE_NAME ${exports}/${name}_export.h)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include ${exports}
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  if(ARG_MODULE)
    set_target_properties(${name} PROPERTIES CORVANE_NO_PROGRAM_LIBRARIES ON)
    set(module_public)
    set(module_private)
    set(held_public)
    set(held_private)
    _corvane_module_links(${name} module_public held_public ${ARG_PUBLIC_LIBS})
    _corvane_module_links(${name} module_private held_private ${ARG_PRIVATE_LIBS})
    list(TRANSFORM held_public APPEND _headers OUTPUT_VARIABLE headers_public)
    list(TRANSFORM held_private APPEND _headers OUTPUT_VARIABLE headers_private)
    target_link_libraries(${name} PUBLIC ${module_public} ${headers_public} PRIVATE ${module_private} ${headers_private})
    # Whatever links the module links them, unless it is a module itself or the program, and
    # records them even where it uses none of their symbols (lld's --as-needed counts only its own).
    set(unless_module $<NOT:$<BOOL:$<TARGET_PROPERTY:CORVANE_NO_PROGRAM_LIBRARIES>>>)
    foreach(held IN LISTS held_public held_private)
      target_link_libraries(${name} INTERFACE $<${unless_module}:${held}>
                                              "$<${unless_module}:-Wl,--no-as-needed,$<TARGET_FILE:${held}>,--as-needed>")
    endforeach()
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${name}> "-DLIBS=${CORVANE_PROGRAM_LIBRARIES}"
              "-DWHY=the program holds its code" -P ${PROJECT_SOURCE_DIR}/cmake/CheckOneCopy.cmake
      VERBATIM)
  else()
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  endif()
endfunction()

# The links of a MODULE library's shared object: <linked> gets what it links, <held> the libraries
# of the program that it leaves to be bound when it is loaded. A static library of the project is
# linked by its file, so that the libraries it names pass through the same split. (Another module
# is linked as it is: it names the program's libraries only to what is neither a module nor the
# program.)
function(_corvane_module_links name linked_var held_var)
  set(out_linked ${${linked_var}})
  set(out_held ${${held_var}})
  foreach(item IN LISTS ARGN)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" item "${item}")
    if(item IN_LIST CORVANE_PROGRAM_LIBRARIES)
      list(APPEND out_held ${item})
    elseif(TARGET ${item})
      get_target_property(type ${item} TYPE)
      get_target_property(imported ${item} IMPORTED)
      if(type STREQUAL "STATIC_LIBRARY" AND NOT imported)
        list(APPEND out_linked $<TARGET_FILE:${item}>)
        add_dependencies(${name} ${item})
        corvane_uses_headers(${name} ${item})
        target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${item},INTERFACE_COMPILE_DEFINITIONS>)
        get_target_property(links ${item} LINK_LIBRARIES)
        if(links)
          _corvane_module_links(${name} out_linked out_held ${links})
        endif()
      else()
        list(APPEND out_linked ${item})
      endif()
    else()
      list(APPEND out_linked ${item})
    endif()
  endforeach()
  set(${linked_var} ${out_linked} PARENT_SCOPE)
  set(${held_var} ${out_held} PARENT_SCOPE)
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

# corvane_test(<name> SOURCES ... LIBS ... [ENVIRONMENT VAR=value ...] [TIMEOUT seconds]): one
# GoogleTest executable, registered with CTest as one entry per test suite
# (cmake/TestSuites.cmake, after linking): a process per suite rather than per test, which
# spares most of the start-up cost under the sanitizers. TIMEOUT holds for each entry; every
# entry is labelled <name>.
# Tests run from the project root so that they can reach ../shared/corpus by its relative path.
function(corvane_test name)
  if(NOT CORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${CORVANE_TEST_CXX_FLAGS})
  corvane_check_one_copy(${name} ${ARG_LIBS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  string(REPLACE ";" "$<SEMICOLON>" environment "${ARG_ENVIRONMENT}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${name}> -DOUT=${suites} -DNAME=${name}
            -DWORKING_DIRECTORY=${PROJECT_SOURCE_DIR} -DTIMEOUT=${ARG_TIMEOUT}
            "-DENVIRONMENT=${environment}"
            -P ${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake
    BYPRODUCTS ${suites}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [==[${suites}]==])\n"
    "  include([==[${suites}]==])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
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
  set(code ${library})
  if(TARGET ${library}_objects)
    set(code ${library}_objects)
  endif()
  target_include_directories(${code} PRIVATE $<TARGET_PROPERTY:${host},INTERFACE_INCLUDE_DIRECTORIES>)
  set_property(GLOBAL APPEND PROPERTY CORVANE_USES_HEADERS "${library}:${host}")
endfunction()

# corvane_link_objects(<executable> <libs...>): the executable holds the compiled objects of the
# named shared libraries (lowest layer first: their initialisers run in that order, as the
# loader would run the libraries') and links their outside libraries; it loads none of them.
# It exports their facades, so that a module it opens at run time binds to its copies.
# corvane_check_one_copy's check runs after linking: a library that still ends up loaded (a
# symbol no listed library defines) would be a second copy.
function(corvane_link_objects target)
  foreach(library IN LISTS ARGN)
    if(TARGET ${library}_objects)
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:${library}_objects>)
    else()
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:${library}>)
    endif()
    # Its headers and the libraries it links: the linker records no project library whose
    # symbols the objects define (--as-needed), and one that it still records is found by the
    # check below.
    target_link_libraries(${target} PRIVATE ${library}_links)
  endforeach()
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON CORVANE_NO_PROGRAM_LIBRARIES ON)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> "-DLIBS=${ARGN}"
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckOneCopy.cmake
    VERBATIM)
endfunction()
