find_package(ZLIB REQUIRED)
target_link_libraries(${target} PRIVATE trefoil_tools_common trefoil_test_support ZLIB::ZLIB)
