# text: lay a text out with a font resource as a Text node does.
target_sources(tarbell-tool PRIVATE ${CMAKE_CURRENT_LIST_DIR}/command_text.cpp)
target_link_libraries(tarbell-tool PRIVATE kesto_font PNG::PNG)
