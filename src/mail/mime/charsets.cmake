# Character sets: names, built-in tables and coder, UTF-7, the iconv path.
add_library(kurno_charsets STATIC
  ${CMAKE_CURRENT_LIST_DIR}/charsets.cpp
)
target_include_directories(kurno_charsets PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kurno_charsets PUBLIC kurno_platform)
