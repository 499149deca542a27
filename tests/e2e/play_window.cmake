# play-window: a level played in an offscreen window must show shapes that
# flew from the cannons over the background. Needs the generated data that
# the build lays beside the tool. It takes about 20 s in the sanitizer build
# on a 2-core machine running several builds beside it (load average 12);
# the limit leaves room for a machine many times busier.
if(TARGET tarbell-tool)
    add_test(NAME e2e_play_window
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_xvfb.sh --offscreen ${CMAKE_CURRENT_LIST_DIR}/play_window.sh)
    set_tests_properties(e2e_play_window PROPERTIES
        LABELS e2e TIMEOUT 300
        ENVIRONMENT "TARBELL_TOOL=$<TARGET_FILE:tarbell-tool>;E2E_DIR=${CMAKE_CURRENT_LIST_DIR}")
endif()
