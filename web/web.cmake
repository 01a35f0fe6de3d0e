# The web build (emscripten, scripts/web.sh): flags for every target, and the page's program.
# The libraries come from scripts/web-deps.sh's prefix (CMAKE_FIND_ROOT_PATH, PKG_CONFIG_LIBDIR).

# What this libc++ lacks (coroutines outside std::experimental, floating-point charconv,
# bit_cast), filled by headers of our own.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
# Programs run under node (sim, the tests) see the machine's files and end with their exit
# code; the page has its own file system.
add_link_options("$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,sawfield_web>>:-sNODERAWFS=1;-sEXIT_RUNTIME=1>")

# The page: the same session, frame and renderer as `play`, on WebGL2 through emscripten's
# html5 layer instead of SDL.
file(GLOB web_render_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/render/*.cpp)
list(FILTER web_render_srcs EXCLUDE REGEX ".*/GameWindow\\.cpp$")
add_library(sf_render_web STATIC ${web_render_srcs})
sawfield_headers(sf_render_web PUBLIC render)
target_link_libraries(sf_render_web PUBLIC sf_platform PRIVATE PkgConfig::STB)
file(GLOB web_main_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/web/*.cpp)
add_executable(sawfield_web ${web_main_srcs})
target_link_libraries(sawfield_web PRIVATE sf_app sf_render_web)
sawfield_headers(sawfield_web PRIVATE app/web)
set(SAWFIELD_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" CACHE FILEPATH "The page's font")
target_link_options(sawfield_web PRIVATE
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=ccall -sEXPORTED_FUNCTIONS=_main,_sawfield_web_synced
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/.sawfield-root@/.sawfield-root"
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${SAWFIELD_WEB_FONT}@/font.ttf"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/art@/art")
# The overlay's pictures, rasterised as for the window; the function is defined further on.
cmake_language(DEFER CALL sawfield_art sawfield_web_art ${CMAKE_BINARY_DIR}/art)
add_dependencies(sawfield_web sawfield_web_art)

# The 10,000-piece level for measuring (?build=/bench/levels/with-launch.json), in a package of
# its own that the page fetches only when asked for it: players never download it. The page's
# files are one content tree as the repository is (the marker above), so the level's build
# names the shipped templates as it does there.
set(web_bench_files ${CMAKE_CURRENT_SOURCE_DIR}/bench/levels/with-launch.json
    ${CMAKE_CURRENT_SOURCE_DIR}/bench/levels/level-10000.json)
set(web_bench_preloads)
foreach(f ${web_bench_files})
  file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${f})
  list(APPEND web_bench_preloads ${f}@/${rel})
endforeach()
find_program(EMSCRIPTEN_FILE_PACKAGER file_packager HINTS ${EMSCRIPTEN_ROOT_PATH}/tools /usr/share/emscripten/tools REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/sawfield_bench.data ${CMAKE_BINARY_DIR}/sawfield_bench.js
                   COMMAND ${EMSCRIPTEN_FILE_PACKAGER} ${CMAKE_BINARY_DIR}/sawfield_bench.data --preload ${web_bench_preloads}
                           --js-output=${CMAKE_BINARY_DIR}/sawfield_bench.js --no-node
                   DEPENDS ${web_bench_files} VERBATIM)
add_custom_target(sawfield_web_bench DEPENDS ${CMAKE_BINARY_DIR}/sawfield_bench.data ${CMAKE_BINARY_DIR}/sawfield_bench.js)
add_dependencies(sawfield_web sawfield_web_bench)
