# play-window: a level played in an offscreen window must show shapes that
# flew from the cannons over the background. Needs the generated data that
# the build lays beside the tool.
if(TARGET tarbell-tool)
    add_test(NAME e2e_play_window
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_xvfb.sh --offscreen ${CMAKE_CURRENT_LIST_DIR}/play_window.sh)
    set_tests_properties(e2e_play_window PROPERTIES
        LABELS e2e TIMEOUT 60
        ENVIRONMENT "TARBELL_TOOL=$<TARGET_FILE:tarbell-tool>;E2E_DIR=${CMAKE_CURRENT_LIST_DIR}")
endif()
