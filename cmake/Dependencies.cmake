# Every outside library of the program, found once here; the folders only link.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# Lua 5.1 built as C++: script errors unwind native frames as exceptions.
# The bit32 library is linked by file: its pkg-config entry pulls in the C Lua.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1-c++)
find_library(LUA_BIT32_LIBRARY NAMES lua5.1-bit32 REQUIRED)
add_library(qrv_lua INTERFACE)
target_link_libraries(qrv_lua INTERFACE PkgConfig::LUA ${LUA_BIT32_LIBRARY})

pkg_check_modules(PHYSFS REQUIRED IMPORTED_TARGET physfs)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
find_package(OpenAL REQUIRED)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
find_package(ZLIB REQUIRED)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
find_package(OpenGL REQUIRED)
find_package(GLEW REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(Boost 1.74 REQUIRED COMPONENTS thread chrono)

if(QRV_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(QRV_BENCH AND NOT QRV_FUZZ)
  find_package(benchmark REQUIRED)
endif()
# libpng is an oracle for the image tests and benchmarks only, never linked into the program.
if(QRV_TESTS OR QRV_BENCH)
  pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
endif()
# The sample work directory's font is drawn at build time from a system TrueType font.
if(NOT QRV_FUZZ)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  set(QRV_SAMPLE_TTF /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf CACHE FILEPATH
    "the TrueType font the sample font is made from")
  set(QRV_NAMES_TTF /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH
    "the TrueType font the sample's creature names are drawn from")
endif()
