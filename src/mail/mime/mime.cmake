# kurno_mime: MIME parts and messages, transfer encodings, header words,
# digests for the SMTP login.
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)

add_library(kurno_mime STATIC
  ${CMAKE_CURRENT_LIST_DIR}/codecs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base64_simd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/textutil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mimelines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mimetypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headerwords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bodyencoders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mimepart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maildate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mimemessage.cpp
)
target_include_directories(kurno_mime PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kurno_mime PUBLIC kurno_platform OpenSSL::Crypto)
if(TARGET kurno_charsets)
  target_link_libraries(kurno_mime PUBLIC kurno_charsets)
endif()
