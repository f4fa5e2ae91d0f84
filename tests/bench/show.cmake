target_compile_definitions(${target} PRIVATE TREFOIL_MODULE_PATH="${PROJECT_SOURCE_DIR}/assets/music.mod")
target_link_libraries(${target} PRIVATE trefoil_test_frontends)
