# view: show a scene in a window (OpenGL on SDL).
target_sources(tarbell-tool PRIVATE command_view.cpp)
target_link_libraries(tarbell-tool PRIVATE kesto_app_opengl kesto_lib3d_scene kesto_platform_sdl tarbell_tutorial)
