# The test builds compile each library's sources in batches (CMAKE_UNITY_BUILD, set by the asan
# and tsan presets): the system and Qt headers are then read once a batch instead of once a
# file, which cuts the libraries' build from an empty cache to about a third. Executables
# (tests, tools, fuzz drivers) keep one file a unit: their files share helper names in
# anonymous namespaces. The release build stays file by file.
#
# corvane_unity_build(): call last, when every target exists.
function(corvane_unity_build)
  if(NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  set(folders ${PROJECT_SOURCE_DIR})
  set(pending ${PROJECT_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    list(APPEND pending ${children})
  endwhile()
  foreach(folder IN LISTS folders)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
      elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
        # GCC warns of a class whose member has a type from an anonymous namespace when the
        # class is not defined in the unit's main file, as happens to every file of a batch.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
      endif()
    endforeach()
  endforeach()
  # Files that define a helper of the same name as another file of their library compile alone.
  set(alone
      mendrix/src/OutputIntents.cpp
      platform/qxpdf/src/font/QXPDFFontShare.cpp
      program/corvane_frame/src/CGeneralPPage.cpp
      program/corvane_frame/src/CKTSortData.cpp
      program/corvane_tagged/src/CTaggedPdfMaker.cpp
      program/corvane_tagged/src/TagMarks.cpp
      program/corvane_tagged/src/TagStructure.cpp
      program/corvane_view/src/ViewEditCommands.cpp
      program/corvane_view/src/ViewEditing.cpp
      program/corvane_view/src/ViewMouse.cpp
      quillet/src/QXPDFEditContentEdit.cpp
      quillet/src/QXPDFEditTextReshape.cpp
      tesselin/src/kolt_text_pageno.cpp
      tesselin/src/tables/kolt_page_cell.cpp
      tesselin/src/tables/kolt_page_cellgrid.cpp
      tesselin/src/writer/kolt_writer_section.cpp
      tesselin/src/writer/kolt_writer_text.cpp
      vistrel/src/DocumentOutput.cpp)
  list(TRANSFORM alone PREPEND ${PROJECT_SOURCE_DIR}/)
  set_source_files_properties(${alone} DIRECTORY ${folders}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
