# Our own code builds with every warning as an error; generated and third-party code does not.
# A function that hides a base class's virtual overload is an error too: clang (the fuzz build)
# reports it under -Wall, gcc only when asked.
function(bm_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
    $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>)
endfunction()

# Collects the sources of a folder (recursively), picking up new files at build time.
function(bm_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.cc ${dir}/*.c)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
