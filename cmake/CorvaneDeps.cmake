# Outside libraries, found once for every module.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(POPPLER_GLIB REQUIRED IMPORTED_TARGET poppler-glib)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
# Tesseract and Leptonica are found by platform/qxocr, the one target that uses them.
# QPDF's TLS library and its cryptography, which the program names only to have them loaded early
# (see program/CMakeLists.txt).
pkg_check_modules(QPDF_CRYPTO REQUIRED gnutls nettle hogweed gmp)

# Qt is only needed by the controls library and the program.
find_package(Qt6 COMPONENTS Core Gui Widgets Svg TextToSpeech QUIET)

# corvane_soname(<variable> <library> [<folder>...]): the name the loader knows a system library
# by (its soname), for the libraries the program opens only when an input needs them.
function(corvane_soname variable library)
  find_library(CORVANE_${library}_FILE NAMES ${library} HINTS ${ARGN} REQUIRED)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${CORVANE_${library}_FILE} OUTPUT_VARIABLE headers)
  if(NOT headers MATCHES "SONAME +([^ \n]+)")
    message(FATAL_ERROR "the name ${library} is loaded by was not found in ${CORVANE_${library}_FILE}")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
