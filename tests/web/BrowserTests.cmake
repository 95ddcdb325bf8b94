# The game in a real browser. Browser.build compiles the page with
# scripts/web (the libraries come from the page cache after the first run),
# Browser.level1 plays it in chromium. The page is the same in every
# build type, so a sanitizer build leaves both out.
if(NOT NOCTURNA_SANITIZED)
  set(NOCTURNA_PAGE_DIR ${CMAKE_BINARY_DIR}/web-page)
  add_test(NAME Browser.build COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run-browser-test.sh setup)
  set_tests_properties(Browser.build PROPERTIES FIXTURES_SETUP browser_page TIMEOUT 1500
    ENVIRONMENT "WEB_BUILD_DIR=${NOCTURNA_PAGE_DIR};NOCTURNA_RESOURCE_DIR=${NOCTURNA_RESOURCE_DIR}")
  add_test(NAME Browser.level1 COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run-browser-test.sh
    ${NOCTURNA_PAGE_DIR} ${CMAKE_BINARY_DIR}/web-shots)
  set_tests_properties(Browser.level1 PROPERTIES FIXTURES_REQUIRED browser_page TIMEOUT 600)
endif()

# Online from the page needs the development service to answer the page's
# origin (its --allow-origin): the test comes with it.
file(GLOB _server_sources ${CMAKE_SOURCE_DIR}/tools/server/*.cpp)
set(_server_cors OFF)
foreach(f ${_server_sources})
  file(STRINGS ${f} _hit REGEX "--allow-origin")
  if(_hit)
    set(_server_cors ON)
  endif()
endforeach()
if(NOT NOCTURNA_SANITIZED AND _server_cors)
  add_test(NAME Browser.online COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run-browser-test.sh
    ${NOCTURNA_PAGE_DIR} ${CMAKE_BINARY_DIR}/web-shots $<TARGET_FILE:nocturna-server>)
  set_tests_properties(Browser.online PROPERTIES FIXTURES_REQUIRED browser_page TIMEOUT 600)
endif()
