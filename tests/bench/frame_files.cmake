target_link_libraries(${target} PRIVATE trefoil_tools_common)
