# cmake -DEXE=<executable or module> -DLIBS=<name;...> [-DWHY=<reason>] -P CheckOneCopy.cmake
# Fails when the executable, which holds the code of the named libraries itself, also loads one
# of them as a shared library (a second copy with its own process-wide state); with WHY, when a
# module the program opens would load one of them.
execute_process(COMMAND ldd ${EXE} OUTPUT_VARIABLE loaded RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd ${EXE} failed")
endif()
foreach(lib IN LISTS LIBS)
  if(loaded MATCHES "[\t /]lib${lib}\\.so")
    if(WHY)
      message(FATAL_ERROR "${EXE} loads lib${lib}.so, which it must leave to the program: ${WHY}")
    endif()
    message(FATAL_ERROR "${EXE} holds the code of ${lib} and also loads lib${lib}.so")
  endif()
endforeach()
