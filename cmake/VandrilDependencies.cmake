# The libraries Vandril calls, installed from Debian by tools/setup.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(OpenGL REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS system thread date_time)

pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1-c++)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theoradec)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xscrnsaver)
# The toolkit's own messages: a fatal one goes through the engine's fatal error.
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
# Tests read the pointer image the X server shows.
pkg_check_modules(XFIXES REQUIRED IMPORTED_TARGET xfixes)
# Tests press keys one by one, as a player's hands do.
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
# A test takes the X server away as the program connects to it.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

find_package(wxWidgets REQUIRED COMPONENTS gl qa core base)
add_library(Vandril_wx INTERFACE)
target_include_directories(Vandril_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(Vandril_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(Vandril_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(Vandril_wx INTERFACE ${wxWidgets_LIBRARIES})
add_library(Vandril::wx ALIAS Vandril_wx)

find_library(TOLUA_LIBRARY NAMES tolua++5.1 REQUIRED)
find_path(TOLUA_INCLUDE_DIR tolua++.h REQUIRED)
find_program(TOLUA_GENERATOR NAMES tolua++5.1 REQUIRED)
add_library(Vandril_tolua INTERFACE)
target_include_directories(Vandril_tolua SYSTEM INTERFACE ${TOLUA_INCLUDE_DIR})
target_link_libraries(Vandril_tolua INTERFACE ${TOLUA_LIBRARY} PkgConfig::LUA)
add_library(Vandril::tolua ALIAS Vandril_tolua)

find_package(box2d QUIET CONFIG)
if(NOT TARGET box2d::box2d)
  find_library(BOX2D_LIBRARY NAMES box2d REQUIRED)
  add_library(box2d::box2d UNKNOWN IMPORTED)
  set_target_properties(box2d::box2d PROPERTIES IMPORTED_LOCATION ${BOX2D_LIBRARY})
endif()

if(VANDRIL_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VANDRIL_BENCH)
  find_package(benchmark REQUIRED)
endif()
