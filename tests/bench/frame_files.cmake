target_link_libraries(${target} PRIVATE trefoil_capture_video trefoil_tools_common)
