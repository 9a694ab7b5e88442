# What every ctest entry of the project gets, wherever it is defined:
# - Mesa's shader cache is off (the driver would write ~/.cache/mesa_shader_cache from the user
#   database whatever HOME says);
# - each HOME or XDG_* folder a test's environment points at exists before the test starts
#   (the "test_env_folders" fixture creates them; fontconfig and the GL driver leak or complain
#   when their cache folder is missing).
# Call bm_test_defaults(<test>...) after add_test and after the test's ENVIRONMENT is set;
# bm_gtest (tests/CMakeLists.txt) passes BM_TEST_PROPERTIES to the tests it discovers.
# The test "tests_have_defaults" fails on a test that misses them.

set(BM_TEST_PROPERTIES ENVIRONMENT_MODIFICATION "MESA_SHADER_CACHE_DISABLE=set:true")

# A private session bus for tests that open windows or audio devices: without one libdbus tries
# an X11 autolaunch whenever DISPLAY is set, which fails and leaks.
find_program(BM_DBUS_RUN_SESSION dbus-run-session)
if(BM_DBUS_RUN_SESSION)
  set(BM_BUS_RUNNER ${BM_DBUS_RUN_SESSION} --)
else()
  message(STATUS "dbus-run-session not found (scripts/bootstrap.sh installs dbus): "
                 "window and audio tests run on the caller's session bus")
  set(BM_BUS_RUNNER)
endif()

function(bm_test_defaults)
  foreach(test ${ARGN})
    set_tests_properties(${test} PROPERTIES ${BM_TEST_PROPERTIES})
    get_test_property(${test} ENVIRONMENT env)
    set(needs_folders FALSE)
    if(env)
      foreach(entry ${env})
        if(entry MATCHES "^(HOME|XDG_[A-Z_]+)=(/.*)$")
          set_property(GLOBAL APPEND PROPERTY BM_TEST_ENV_FOLDERS ${CMAKE_MATCH_2})
          set(needs_folders TRUE)
        endif()
      endforeach()
    endif()
    if(needs_folders)
      set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED test_env_folders)
    endif()
  endforeach()
endfunction()

# Runs at the end of the top-level CMakeLists.txt, once every test is known.
function(bm_add_test_env_folders_fixture)
  get_property(folders GLOBAL PROPERTY BM_TEST_ENV_FOLDERS)
  if(folders)
    list(REMOVE_DUPLICATES folders)
    add_test(NAME test_env_folders COMMAND ${CMAKE_COMMAND} -E make_directory ${folders})
    set_tests_properties(test_env_folders PROPERTIES FIXTURES_SETUP test_env_folders ${BM_TEST_PROPERTIES})
  endif()
endfunction()
cmake_language(DEFER CALL bm_add_test_env_folders_fixture)
