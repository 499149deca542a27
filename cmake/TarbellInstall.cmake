# What "cmake --install BUILD [--prefix PREFIX]" lays out (GNU folders):
#   bin/tarbell                                   the game
#   share/tarbell/data.pak                        its data, packed at install
#   share/applications/tarbell.desktop            the menu entry
#   share/icons/hicolor/<n>x<n>/apps/tarbell.png  the icon (32 to 256 pixels)
#   share/icons/hicolor/scalable/apps/tarbell.svg
# The fonts are inside data.pak (copied from fonts-dejavu-core by the build).
# tarbell-tool stays in the build tree: it works on a data folder there.
# A player's profiles and settings live in $XDG_DATA_HOME, never here.

install(TARGETS tarbell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# data.pak is packed on demand, and the icon drawn with the build; both are
# brought up to date by the install itself, so "cmake --install" alone works
# on a fresh build folder.
install(CODE "
    execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\"
                            --target tarbell_data_pak tarbell_icon
                    RESULT_VARIABLE tarbell_pack_result)
    if(NOT tarbell_pack_result EQUAL 0)
        message(FATAL_ERROR \"packing data.pak or drawing the icon failed\")
    endif()")
install(FILES ${TARBELL_DATA_PAK} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarbell)
install(FILES ${PROJECT_SOURCE_DIR}/dist/tarbell.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${TARBELL_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
