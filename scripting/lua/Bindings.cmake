# The engine's script API: pkg/Cocos2d.pkg lists the engine's package files in registration
# order; every .pkg below pkg/ is a dependency of the generated wrappers.
bm_tolua_package(TARGET luahost NAME Cocos2d PKG ${CMAKE_CURRENT_SOURCE_DIR}/pkg/Cocos2d.pkg)
