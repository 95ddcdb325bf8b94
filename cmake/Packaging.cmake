# `cpack -G DEB` in the build folder makes nocturna_<version>_<arch>.deb from
# the install rules (app/linux). Its Depends are the libraries the programs
# really link (dpkg-shlibdeps reads them from the binaries) and the font
# packages whose files the install links to.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nocturna)
set(CPACK_PACKAGE_VENDOR "The Nocturna developers")
set(CPACK_PACKAGE_CONTACT "The Nocturna developers <feedback@nocturna.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "match-three puzzles on a haunted night")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
list(JOIN NOCTURNA_FONT_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Pictures and sounds are compressed already; gzip packs the rest quickly.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# The summary above is the first line; CPack indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Swap two neighbouring pieces on a nine by nine board to line up three or
more of one colour: 120 levels in two worlds and 20 secret levels on a
scrolling world map, with spider webs, ice, time bombs, frogs, spiders and
penguins. Plays with the mouse, the keyboard or a gamepad.

The package also holds nocturna-sim, which plays the game's boards without
a window (bots, level reports, board pictures), and nocturna-server, the
game's development web service. nocturna-server links librsvg and cairo:
the account pictures of its stand-in social network are drawn by the same
SVG art code as the game's own pictures.")
include(CPack)
