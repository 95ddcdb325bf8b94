# The game in a real browser. Browser.build compiles the page with
# scripts/web (the libraries come from the page cache after the first run),
# Browser.level1 plays it in chromium. The page is the same in every
# build type, so a sanitizer build leaves both out.
if(NOT NOCTURNA_SANITIZED)
  set(NOCTURNA_PAGE_DIR ${CMAKE_BINARY_DIR}/web-page)
  add_test(NAME Browser.build COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/web)
  set_tests_properties(Browser.build PROPERTIES FIXTURES_SETUP browser_page TIMEOUT 1500
    ENVIRONMENT "WEB_BUILD_DIR=${NOCTURNA_PAGE_DIR};NOCTURNA_RESOURCE_DIR=${NOCTURNA_RESOURCE_DIR}")
  add_test(NAME Browser.level1 COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run-browser-test.sh
    ${NOCTURNA_PAGE_DIR} ${CMAKE_BINARY_DIR}/web-shots)
  set_tests_properties(Browser.level1 PROPERTIES FIXTURES_REQUIRED browser_page TIMEOUT 600)
endif()
