# The browser version: the game with the browser back end, its assets packed beside it, and the
# page, all in PATHLOOM_WEB_DIR (an index.html and its files, for any static web server).
set(PATHLOOM_WEB_DIR "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the page and its files go")

add_library(pathloom_web STATIC src/platform/backends/web_backend.cpp)
target_link_libraries(pathloom_web PUBLIC pathloom_core)

add_executable(pathloom src/app/web_main.cpp)
target_link_libraries(pathloom PRIVATE pathloom_web)
set_target_properties(pathloom PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PATHLOOM_WEB_DIR}")
# Every wait of the game sleeps in the browser's event loop (ASYNCIFY, with a stack of 64 KB to
# unwind into); the assets become pathloom.data, loaded into the game's working folder. The page
# reads the recorded session of a deal from the game's files (FS) to send it.
target_link_options(pathloom PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sENVIRONMENT=web -sEXIT_RUNTIME=1
  -sEXPORTED_RUNTIME_METHODS=[FS] --preload-file "${PROJECT_SOURCE_DIR}/assets@/")
file(GLOB_RECURSE PATHLOOM_ASSET_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*")
set_property(TARGET pathloom APPEND PROPERTY LINK_DEPENDS ${PATHLOOM_ASSET_FILES})

# The page itself: copied as it is.
foreach(page_file index.html page.js touch.js hall_of_fame.js)
  configure_file("${PROJECT_SOURCE_DIR}/web/${page_file}" "${PATHLOOM_WEB_DIR}/${page_file}"
    COPYONLY)
endforeach()
