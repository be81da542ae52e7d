# Build settings live in config/build_settings.json; this turns them into a generated header.
set(LIPSTICK_SETTINGS_FILE ${CMAKE_SOURCE_DIR}/config/build_settings.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LIPSTICK_SETTINGS_FILE})
file(READ ${LIPSTICK_SETTINGS_FILE} _settings_json)
string(JSON LIPSTICK_APP_IDENTIFIER GET "${_settings_json}" identifier)
string(JSON LIPSTICK_PRODUCT_NAME GET "${_settings_json}" productName)
string(JSON LIPSTICK_APP_VERSION GET "${_settings_json}" version)
configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
