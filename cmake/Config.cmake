# Build settings of the shipped configuration. Override with -D on the cmake command line.
set(BM_SCRIPT_KEY "tavo738291" CACHE STRING "Key of the script cipher")
set(BM_SCRIPT_SIGN "vrek" CACHE STRING "Signature of encrypted scripts")
set(BM_IMAGE_KEY "QMBRO" CACHE STRING "Key of the image cipher")
set(BM_IMAGE_SIGN "vrek-img" CACHE STRING "Signature of encrypted images")
set(BM_PUSH_BASE_URL "http://127.0.0.1:8765" CACHE STRING "Base address of the push-registration service")
set(BM_UPDATE_BASE_URL "http://127.0.0.1:8765" CACHE STRING "Base address of the resource update service")
set(BM_GAME_HOST "127.0.0.1" CACHE STRING "Game server host of the bundled game")
set(BM_GAME_PORT "7000" CACHE STRING "Game server port of the bundled game")
set(BM_DEV_ACCOUNT "lantern-bearer" CACHE STRING "The dev server's demo account")
set(BM_DEV_PASSWORD "moorlight" CACHE STRING "The password of the dev server's demo account")

set(BM_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/BrightmoorConfig.h.in ${BM_GENERATED_DIR}/BrightmoorConfig.h @ONLY)
