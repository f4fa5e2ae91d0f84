target_link_libraries(${target} PRIVATE trefoil_player)
target_compile_options(${target} PRIVATE -Wno-missing-field-initializers)
