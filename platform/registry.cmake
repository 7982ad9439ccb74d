# The registry (an SQLite database in the device folder) and data
# protection (libsodium's authenticated encryption under a per-user key in
# the same folder).
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)

add_library(platform_registry
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_protection.cpp
)
target_link_libraries(platform_registry
  PUBLIC platform_core
  PRIVATE PkgConfig::SQLITE3 PkgConfig::SODIUM)
target_link_libraries(platform INTERFACE platform_registry)

add_project_test(NAME platform_registry_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/registry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/data_protection_test.cpp
  LIBS platform_registry PkgConfig::SQLITE3)
