# picture: decode a picture the way a texture would and write it out.
target_sources(tarbell-tool PRIVATE command_picture.cpp)
target_link_libraries(tarbell-tool PRIVATE kesto_pictureformat PNG::PNG)
