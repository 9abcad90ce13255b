# The browser build's stand-ins for the host packages the desktop build finds: the JSON
# library is header-only (the host's headers are copied, so no host system folder joins the
# include path), the coroutine names come from a shim, and there are no threads.
set(LP_WEB_JSON_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
find_path(LP_HOST_JSON_DIR nlohmann/json.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH
          NO_DEFAULT_PATH)
if(NOT LP_HOST_JSON_DIR)
  message(FATAL_ERROR "The browser build needs nlohmann/json.hpp (apt-get install nlohmann-json3-dev)")
endif()
file(COPY ${LP_HOST_JSON_DIR}/nlohmann DESTINATION ${LP_WEB_JSON_INCLUDE})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${LP_WEB_JSON_INCLUDE})
add_library(Threads::Threads INTERFACE IMPORTED)
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/web/shim)
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
add_compile_definitions(LP_NO_THREADS=1)
