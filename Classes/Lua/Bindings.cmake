# The game's script API: Game.pkg lists the game's package files in the order of the module
# table; every .pkg in this folder is a dependency of the generated wrappers. The generated
# tolua_Game_open is registered after the engine's API (GameScriptApi.cpp).
bm_tolua_package(TARGET game NAME Game PKG ${CMAKE_CURRENT_LIST_DIR}/Game.pkg)
