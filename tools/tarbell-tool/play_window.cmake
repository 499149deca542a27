# play-window: play a level in a window with the mouse (OpenGL on SDL).
target_sources(tarbell-tool PRIVATE ${CMAKE_CURRENT_LIST_DIR}/command_play_window.cpp)
target_link_libraries(tarbell-tool PRIVATE tarbell_level_headless tarbell_level tarbell_scenery tarbell_gameplay kesto_app_opengl
                      kesto_lib3d_scene kesto_platform_sdl)
