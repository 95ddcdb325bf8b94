# The browser build (emcmake, from scripts/web): the engine, the game and the
# page, linked with the libraries scripts/web compiled from Debian's sources
# into NOCTURNA_WEB_LIBS. No tools, tests or art generation here: the
# resources come from a desktop build (NOCTURNA_RESOURCE_DIR).
set(NOCTURNA_WEB_LIBS "" CACHE PATH "Libraries compiled for the browser (scripts/web)")
if(NOT EXISTS "${NOCTURNA_WEB_LIBS}/lib/libSDL2.a")
  message(FATAL_ERROR "NOCTURNA_WEB_LIBS (${NOCTURNA_WEB_LIBS}) holds no libSDL2.a: build with scripts/web")
endif()
set(NOCTURNA_WEB_RESOURCES "" CACHE PATH "The generated resources the page packs")

function(nocturna_web_library name)
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${NOCTURNA_WEB_LIBS}/include;${NOCTURNA_WEB_LIBS}/include/SDL2")
  set(files)
  foreach(lib ${ARGN})
    list(APPEND files "${NOCTURNA_WEB_LIBS}/lib/lib${lib}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${files}")
endfunction()
nocturna_web_library(PkgConfig::SDL2 SDL2)
nocturna_web_library(PkgConfig::SDL2_IMAGE SDL2_image)
nocturna_web_library(PkgConfig::SDL2_TTF SDL2_ttf freetype)
nocturna_web_library(PkgConfig::SDL2_MIXER SDL2_mixer)
nocturna_web_library(JsonCpp::JsonCpp jsoncpp)
# No threads in the page (the game's workers have browser stand-ins), and
# the HTTP client is the browser's fetch.
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(CURL::libcurl INTERFACE IMPORTED)

# Each file is compiled by clang with emcc's own flags (app/web/compile.in).
execute_process(COMMAND ${CMAKE_C_COMPILER} --cflags OUTPUT_VARIABLE NOCTURNA_WEB_CFLAGS
  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _cflags_failed)
get_filename_component(_em_dir ${CMAKE_C_COMPILER} DIRECTORY)
find_program(NOCTURNA_EM_CONFIG NAMES em-config HINTS ${_em_dir} ${EMSCRIPTEN_ROOT_PATH})
if(NOCTURNA_EM_CONFIG)
  execute_process(COMMAND ${NOCTURNA_EM_CONFIG} LLVM_ROOT OUTPUT_VARIABLE NOCTURNA_WEB_LLVM OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT _cflags_failed AND NOCTURNA_WEB_CFLAGS AND EXISTS "${NOCTURNA_WEB_LLVM}/clang++")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/compile.in ${CMAKE_BINARY_DIR}/web-compile @ONLY)
  file(CHMOD ${CMAKE_BINARY_DIR}/web-compile PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_BINARY_DIR}/web-compile)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_BINARY_DIR}/web-compile)
endif()

# Where the packed resources appear in the page's file system.
set(NOCTURNA_RESOURCE_DIR /res)

add_subdirectory(engine)
add_subdirectory(game)
add_subdirectory(app/web)
