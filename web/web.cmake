# The browser build (scripts/web): the game as a page, index.html + index.js + index.wasm +
# index.data (the content, packed). The renderers are the desktop window's own; the window,
# SDL and FreeType parts are replaced by src/app/web.
file(GLOB LP_WEB_SOURCES CONFIGURE_DEPENDS src/app/web/*.cpp)
set(LP_WEB_SHARED_SOURCES
  src/app/window/SceneRenderer.cpp src/app/window/UiRenderer.cpp src/app/window/Meshes.cpp
  src/app/window/Font.cpp src/app/window/Gl.cpp src/app/window/AudioMixer.cpp src/app/window/Synth.cpp)
add_executable(locopilot_web ${LP_WEB_SOURCES} ${LP_WEB_SHARED_SOURCES})
target_link_libraries(locopilot_web PRIVATE lp_app)
# Text is drawn by the browser (src/app/web/CanvasFont.cpp), not FreeType.
target_compile_definitions(locopilot_web PRIVATE LP_TEXT_BY_CANVAS=1)
set_target_properties(locopilot_web PROPERTIES OUTPUT_NAME index SUFFIX ".html"
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page)
set(LP_WEB_EXPORTS
  _main _malloc _free _lp_web_state _lp_web_widget _lp_web_audio_mix _lp_web_profile_ready
  _lp_web_profile_synced _lp_web_pause)
string(REPLACE ";" "," LP_WEB_EXPORTS "${LP_WEB_EXPORTS}")
target_link_options(locopilot_web PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web -sMINIFY_HTML=0
  -sEXPORTED_FUNCTIONS=${LP_WEB_EXPORTS}
  "-sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,ccall"
  -lidbfs.js
  --shell-file ${CMAKE_SOURCE_DIR}/web/shell.html
  --preload-file ${CMAKE_SOURCE_DIR}/content@/content --exclude-file "*.md")
set_property(TARGET locopilot_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell.html)
file(GLOB_RECURSE LP_WEB_CONTENT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*.json)
set_property(TARGET locopilot_web APPEND PROPERTY LINK_DEPENDS ${LP_WEB_CONTENT})
# The page's other files.
add_custom_command(TARGET locopilot_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${CMAKE_BINARY_DIR}/page/)
