# The browser version: the game with the browser back end, its assets packed beside it, its
# icons, and the page, assembled in PATHLOOM_WEB_DIR (an index.html and its files, for any static
# web server; see scripts/web_site.mjs).
set(PATHLOOM_WEB_DIR "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the page and its files go")
# The icons are drawn by the game's own code, in the machine's build (scripts/web.sh builds it).
set(PATHLOOM_MAKE_ICON "" CACHE FILEPATH "The machine's pathloom-make-icon, which draws the icons")
if(NOT EXISTS "${PATHLOOM_MAKE_ICON}")
  message(FATAL_ERROR "The browser version's icons are drawn by the machine's pathloom-make-icon: "
    "build it (cmake --build build/release --target pathloom-make-icon) and name it with "
    "-DPATHLOOM_MAKE_ICON=build/release/pathloom-make-icon (scripts/web.sh does both)")
endif()
find_program(PATHLOOM_NODE node REQUIRED)
find_program(PATHLOOM_CONVERT convert REQUIRED)

# The built parts, before the site's assembly names them.
set(PATHLOOM_WEB_PARTS "${CMAKE_BINARY_DIR}/web-parts")

add_library(pathloom_web STATIC src/platform/backends/web_backend.cpp)
target_link_libraries(pathloom_web PUBLIC pathloom_core)

add_executable(pathloom src/app/web_main.cpp)
target_link_libraries(pathloom PRIVATE pathloom_web)
set_target_properties(pathloom PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PATHLOOM_WEB_PARTS}")
# Every wait of the game sleeps in the browser's event loop (ASYNCIFY, with a stack of 64 KB to
# unwind into); the assets become pathloom.data, loaded into the game's working folder. The page
# reads the recorded session of a deal from the game's files (FS) to send it.
target_link_options(pathloom PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sENVIRONMENT=web -sEXIT_RUNTIME=1
  -sEXPORTED_RUNTIME_METHODS=[FS] --preload-file "${PROJECT_SOURCE_DIR}/assets@/")
file(GLOB_RECURSE PATHLOOM_ASSET_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*")
set_property(TARGET pathloom APPEND PROPERTY LINK_DEPENDS ${PATHLOOM_ASSET_FILES})

# The icon at the sizes browsers ask for (the favicon, the home screen, the splash screen),
# enlarged by whole factors with sharp pixels, and favicon.ico for those who ask by that name.
set(PATHLOOM_WEB_ICONS "${PATHLOOM_WEB_PARTS}/icon-64.png" "${PATHLOOM_WEB_PARTS}/icon-192.png"
  "${PATHLOOM_WEB_PARTS}/icon-512.png" "${PATHLOOM_WEB_PARTS}/favicon.ico")
add_custom_command(OUTPUT ${PATHLOOM_WEB_ICONS}
  COMMAND "${PATHLOOM_MAKE_ICON}" "${PROJECT_SOURCE_DIR}/assets" "${PATHLOOM_WEB_PARTS}/icon-64.png"
  COMMAND "${PATHLOOM_CONVERT}" "${PATHLOOM_WEB_PARTS}/icon-64.png" -scale 300%
    "${PATHLOOM_WEB_PARTS}/icon-192.png"
  COMMAND "${PATHLOOM_CONVERT}" "${PATHLOOM_WEB_PARTS}/icon-64.png" -scale 800%
    "${PATHLOOM_WEB_PARTS}/icon-512.png"
  COMMAND "${PATHLOOM_CONVERT}" "${PATHLOOM_WEB_PARTS}/icon-64.png" -scale 50%
    "${PATHLOOM_WEB_PARTS}/icon-64.png" "${PATHLOOM_WEB_PARTS}/favicon.ico"
  DEPENDS "${PATHLOOM_MAKE_ICON}" ${PATHLOOM_ASSET_FILES}
  COMMENT "Drawing the page's icons")

# The site: every file of web/ the page names and the parts, as scripts/web_site.mjs puts them.
file(GLOB PATHLOOM_PAGE_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/web/*")
set(PATHLOOM_SITE_STAMP "${CMAKE_BINARY_DIR}/web-site.stamp")
add_custom_command(OUTPUT "${PATHLOOM_SITE_STAMP}"
  COMMAND "${PATHLOOM_NODE}" "${PROJECT_SOURCE_DIR}/scripts/web_site.mjs"
    --page "${PROJECT_SOURCE_DIR}/web" --parts "${PATHLOOM_WEB_PARTS}" --out "${PATHLOOM_WEB_DIR}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${PATHLOOM_SITE_STAMP}"
  DEPENDS pathloom ${PATHLOOM_WEB_ICONS} ${PATHLOOM_PAGE_FILES}
    "${PROJECT_SOURCE_DIR}/scripts/web_site.mjs" "${PROJECT_SOURCE_DIR}/scripts/web_files.mjs"
    "${PROJECT_SOURCE_DIR}/scripts/script_text.mjs"
  COMMENT "Assembling the site in ${PATHLOOM_WEB_DIR}")
add_custom_target(pathloom_site ALL DEPENDS "${PATHLOOM_SITE_STAMP}")
