# The layers of the libraries, lowest first. A library may use (link, and include the headers of)
# libraries of its own layer or a lower one, and only those it links: corvane_check_layers()
# refuses an upward link when configuring, and every library's build refuses an #include of
# another library it does not link (an upward or sideways include).
set(CORVANE_LAYERS platform engines model services application windows)
set(CORVANE_LAYER_platform
    qxcommon qxzip qxpdf qxtoolkit qximage_loops qximage qxrender_pixels qxrender_draw qxrender
    qxsvg qxocr qxemf)
set(CORVANE_LAYER_engines pathwen sorrindel tesselin lorvex quillet mendrix vistrel brasken_common brasken)
set(CORVANE_LAYER_model corvane_res gleaner)
set(CORVANE_LAYER_services
    corvane_cmdline corvane_docsvc corvane_docsvc_paint corvane_recognition corvane_tesseract
    corvane_export corvane_tagged corvane_batch)
set(CORVANE_LAYER_application corvane_core)
set(CORVANE_LAYER_windows corvane_frame corvane_view corvane_window)

# The layer index (0 = lowest) of a library in <out>, -1 when it is in none.
function(corvane_layer_of library out)
  set(index 0)
  foreach(layer IN LISTS CORVANE_LAYERS)
    if(library IN_LIST CORVANE_LAYER_${layer})
      set(${out} ${index} PARENT_SCOPE)
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

# The library a link item belongs to (a library's _internals, _objects, _records or _headers helper
# counts as the library), or nothing.
function(_corvane_owning_library item out)
  set(${out} "" PARENT_SCOPE)
  string(REGEX REPLACE "^\\$<(TARGET_OBJECTS|TARGET_NAME_IF_EXISTS|LINK_ONLY):([A-Za-z0-9_:]+)>$" "\\2" item "${item}")
  string(REGEX REPLACE "_(internals|objects|records|headers)$" "" base "${item}")
  get_property(libraries GLOBAL PROPERTY CORVANE_LIBRARIES)
  if(base IN_LIST libraries)
    set(${out} ${base} PARENT_SCOPE)
  endif()
endfunction()

# Every library <target> links, directly or through the libraries it links.
function(_corvane_linked_libraries target out)
  set(seen)
  set(queue ${target})
  set(found)
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(items)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND items ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND items ${interface})
    endif()
    foreach(item IN LISTS items)
      string(REGEX REPLACE "^\\$<(TARGET_OBJECTS|TARGET_NAME_IF_EXISTS|LINK_ONLY):([A-Za-z0-9_:]+)>$" "\\2" plain "${item}")
      _corvane_owning_library("${plain}" library)
      if(library AND NOT library STREQUAL target)
        list(APPEND found ${library})
      endif()
      if(TARGET ${plain})
        list(APPEND queue ${plain})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Checks every library's links against the layers, and adds to each library's build the check of
# its #include lines (cmake/CheckIncludes.cmake).
function(corvane_check_layers)
  get_property(libraries GLOBAL PROPERTY CORVANE_LIBRARIES)
  get_property(header_uses GLOBAL PROPERTY CORVANE_USES_HEADERS)
  # The tests' own library is used by tests only, which the check leaves alone.
  list(REMOVE_ITEM libraries testsupport)
  set(layer_of)
  foreach(library IN LISTS libraries)
    corvane_layer_of(${library} layer)
    if(NOT layer EQUAL -1)
      list(GET CORVANE_LAYERS ${layer} name)
      list(APPEND layer_of "${library}=${name}")
    endif()
  endforeach()
  foreach(library IN LISTS libraries)
    corvane_layer_of(${library} layer)
    if(layer EQUAL -1)
      message(FATAL_ERROR "${library} is in no layer: add it to one in cmake/CorvaneLayers.cmake")
    endif()
  endforeach()
  foreach(library IN LISTS libraries)
    corvane_layer_of(${library} layer)
    list(GET CORVANE_LAYERS ${layer} layer_name)
    _corvane_linked_libraries(${library} linked)
    foreach(pair IN LISTS header_uses)
      if(pair MATCHES "^${library}:(.+)$")
        list(APPEND linked ${CMAKE_MATCH_1})
      endif()
    endforeach()
    foreach(other IN LISTS linked)
      corvane_layer_of(${other} other_layer)
      if(other_layer GREATER layer)
        list(GET CORVANE_LAYERS ${other_layer} other_name)
        message(FATAL_ERROR "${library} (layer ${layer_name}) links ${other} (layer ${other_name}): "
                            "a library uses only its own layer and the ones below it "
                            "(${CORVANE_LAYERS}, lowest first; see cmake/CorvaneLayers.cmake)")
      endif()
    endforeach()
    get_target_property(folder ${library} SOURCE_DIR)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/src/* ${folder}/include/*)
    set(stamp ${CMAKE_BINARY_DIR}/include-checks/${library}.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} "-DLIBRARY=${library}" "-DFOLDER=${folder}" "-DLAYER=${layer_name}"
              "-DLINKED=${linked}" "-DLIBRARIES=${libraries};testsupport" "-DLAYERS=${CORVANE_LAYERS}"
              "-DLAYER_OF=${layer_of}"
              "-DSTAMP=${stamp}" -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
      DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
              ${PROJECT_SOURCE_DIR}/cmake/CorvaneLayers.cmake
      COMMENT "Checking the includes of ${library}"
      VERBATIM)
    add_custom_target(${library}_includes DEPENDS ${stamp})
    if(TARGET ${library}_objects)
      add_dependencies(${library}_objects ${library}_includes)
    else()
      add_dependencies(${library} ${library}_includes)
    endif()
  endforeach()
endfunction()
