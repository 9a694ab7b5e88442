# Address-sanitizer builds: tests/lsan.supp is compiled into every program (a default the
# LeakSanitizer runtime asks for at start-up), so the suppressions hold in ctest, make test,
# fuzz runs and a program started by hand alike. Editing the file reconfigures.
file(READ ${CMAKE_SOURCE_DIR}/tests/lsan.supp BM_LSAN_SUPPRESSIONS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/lsan.supp)
configure_file(${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.cpp.in
  ${CMAKE_BINARY_DIR}/generated/LeakSuppressions.cpp @ONLY)
add_library(bm_lsan_suppressions OBJECT ${CMAKE_BINARY_DIR}/generated/LeakSuppressions.cpp)
# Every target defined after this point links the object in.
link_libraries(bm_lsan_suppressions)
