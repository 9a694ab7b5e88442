# Script bindings from tolua++ package files.
#
#   bm_tolua_package(TARGET <target> NAME <package> PKG <master.pkg>
#                    [HOOK <hook.lua>] [DEPENDS <files...>])
#
# Runs Debian's tolua++5.1 on the master package at build time (from the master's folder, so
# its $pfile lines are relative to it) with the project's hook file, and compiles the result
# into <target>. The generated file defines `int tolua_<package>_open(lua_State*)`. Every .pkg
# below the master's folder is a dependency, so editing or adding one regenerates the
# wrappers. Generated code is compiled without our warning flags.
#
# The same file run in script mode (cmake -P) is the step itself: tolua++ exits with 0 even
# when it rejects a package, so its output is checked here and a failure stops the build.

if(CMAKE_SCRIPT_MODE_FILE AND BM_TOLUA_RUN)
  get_filename_component(pkg_dir ${PKG} DIRECTORY)
  get_filename_component(pkg_name ${PKG} NAME)
  execute_process(
    COMMAND ${TOLUA} -L ${HOOK} -n ${NAME} -o ${OUT}.tmp ${pkg_name}
    WORKING_DIRECTORY ${pkg_dir}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR out MATCHES "\\*\\* tolua" OR err MATCHES "\\*\\* tolua:"
     OR err MATCHES "internal error" OR NOT EXISTS ${OUT}.tmp)
    file(REMOVE ${OUT}.tmp)
    message(FATAL_ERROR "tolua++ failed on ${PKG}:\n${out}\n${err}")
  endif()
  if(err)
    message(STATUS "tolua++ (${NAME}): ${err}")
  endif()
  file(RENAME ${OUT}.tmp ${OUT})
  return()
endif()

set(BM_TOLUA_HOOK ${CMAKE_CURRENT_LIST_DIR}/../scripting/lua/tolua/hook.lua
  CACHE INTERNAL "The project's tolua++ hook")
set(BM_TOLUA_SCRIPT ${CMAKE_CURRENT_LIST_FILE} CACHE INTERNAL "tolua++ step script")

function(bm_tolua_package)
  cmake_parse_arguments(P "" "TARGET;NAME;PKG;HOOK" "DEPENDS" ${ARGN})
  if(NOT P_HOOK)
    set(P_HOOK ${BM_TOLUA_HOOK})
  endif()
  get_filename_component(P_PKG ${P_PKG} ABSOLUTE)
  get_filename_component(P_HOOK ${P_HOOK} ABSOLUTE)
  get_filename_component(pkg_dir ${P_PKG} DIRECTORY)
  file(GLOB_RECURSE pkg_files CONFIGURE_DEPENDS ${pkg_dir}/*.pkg)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/tolua)
  set(out ${out_dir}/Lua${P_NAME}.cpp)
  file(MAKE_DIRECTORY ${out_dir})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DBM_TOLUA_RUN=1 -DTOLUA=${TOLUA_EXECUTABLE} -DHOOK=${P_HOOK}
            -DNAME=${P_NAME} -DPKG=${P_PKG} -DOUT=${out} -P ${BM_TOLUA_SCRIPT}
    DEPENDS ${P_PKG} ${P_HOOK} ${pkg_files} ${P_DEPENDS} ${BM_TOLUA_SCRIPT}
    COMMENT "tolua++: generating ${P_NAME} bindings"
    VERBATIM)
  target_sources(${P_TARGET} PRIVATE ${out})
  # Generated code: no -Werror, no warnings (the package is what we review, not its output).
  set_source_files_properties(${out} TARGET_DIRECTORY ${P_TARGET} PROPERTIES
    GENERATED TRUE COMPILE_OPTIONS "-w")
endfunction()
