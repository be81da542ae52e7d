# Build settings live in config/build_settings.json; this turns them into a generated header.
set(LIPSTICK_SETTINGS_FILE ${CMAKE_SOURCE_DIR}/config/build_settings.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LIPSTICK_SETTINGS_FILE})
file(READ ${LIPSTICK_SETTINGS_FILE} _settings_json)

# Texts go into the header as C++ string literals, numbers as they are.
function(_lipstick_setting var key)
  string(JSON _value GET "${_settings_json}" ${key})
  set(${var} "${_value}" PARENT_SCOPE)
endfunction()

_lipstick_setting(LIPSTICK_APP_IDENTIFIER identifier)
_lipstick_setting(LIPSTICK_PRODUCT_NAME productName)
_lipstick_setting(LIPSTICK_APP_VERSION version)
_lipstick_setting(LIPSTICK_PLAY_STORE_HOST playStoreHost)
_lipstick_setting(LIPSTICK_APP_STORE_HOST appStoreHost)
_lipstick_setting(LIPSTICK_VIDEO_CHANNEL_HOST videoChannelHost)
_lipstick_setting(LIPSTICK_CHANNEL_ID channelId)
_lipstick_setting(LIPSTICK_MEDIATION_APP_KEY mediationAppKey)
_lipstick_setting(LIPSTICK_SETTINGS_SERVICE_BASE settingsServiceBase)
_lipstick_setting(LIPSTICK_PICTURE_HOST pictureHost)
_lipstick_setting(LIPSTICK_TERMS_OF_USE_URL termsOfUseUrl)
_lipstick_setting(LIPSTICK_PRIVACY_POLICY_URL privacyPolicyUrl)
_lipstick_setting(LIPSTICK_APP_STORE_ACCOUNT_URL appStoreAccountUrl)
_lipstick_setting(LIPSTICK_PLAY_STORE_DEVELOPER_ID playStoreDeveloperId)
_lipstick_setting(LIPSTICK_WEB_TIMEOUT_SECONDS webRequestTimeoutSeconds)
_lipstick_setting(LIPSTICK_WEB_MAX_REDIRECTS webRequestMaxRedirects)
_lipstick_setting(LIPSTICK_SETTINGS_BODY_LIMIT settingsBodyLimitBytes)
_lipstick_setting(LIPSTICK_PICTURE_BODY_LIMIT pictureBodyLimitBytes)

if(NOT LIPSTICK_MEDIATION_APP_KEY MATCHES "^[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]$")
  message(FATAL_ERROR "config/build_settings.json: mediationAppKey must be 9 lowercase hexadecimal digits")
endif()

# The second ad network's ids: one constant per key, in file order.
string(JSON _id_count LENGTH "${_settings_json}" adNetworkIds)
set(LIPSTICK_AD_NETWORK_IDS "")
math(EXPR _id_last "${_id_count} - 1")
foreach(i RANGE ${_id_last})
  string(JSON _key MEMBER "${_settings_json}" adNetworkIds ${i})
  string(JSON _value GET "${_settings_json}" adNetworkIds ${_key})
  string(APPEND LIPSTICK_AD_NETWORK_IDS "inline constexpr const char* ${_key} = \"${_value}\";\n")
endforeach()

configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)

