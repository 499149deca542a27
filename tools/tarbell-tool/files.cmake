# pack and cat
target_sources(tarbell-tool PRIVATE command_pack.cpp command_cat.cpp)
target_link_libraries(tarbell-tool PRIVATE PkgConfig::LIBZIP)
