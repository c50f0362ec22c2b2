# The three screen fonts are converted at build time from Debian's console
# fonts (package console-setup-linux); no font data is kept in the repository.
set(ROVAN_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH "Folder of the PSF console fonts")
set(ROVAN_FONT_SMALL ${ROVAN_CONSOLE_FONTS}/Uni2-VGA8.psf.gz)
set(ROVAN_FONT_LARGE ${ROVAN_CONSOLE_FONTS}/Uni2-Fixed13.psf.gz)
# The data views' numbers: VGA14 doubled in width keeps the capitals, the
# descenders and the degree, minute and second marks inside 12 rows and reads
# boldly at a glance; 8x13 Fixed is the one face whose capitals and
# descenders both fit the 11 rows of the large font.
set(ROVAN_FONT_NUMBERS ${ROVAN_CONSOLE_FONTS}/Uni2-VGA14.psf.gz)

add_executable(fontconv tools/fontconv.cpp)
target_link_libraries(fontconv PRIVATE ZLIB::ZLIB)

set(ROVAN_FONT_CPP ${CMAKE_BINARY_DIR}/generated/font_data.cpp)
add_custom_command(
  OUTPUT ${ROVAN_FONT_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND fontconv ${ROVAN_FONT_CPP}
          0x0808:8x8:${ROVAN_FONT_SMALL}
          0x0A0B:10x11:${ROVAN_FONT_LARGE}
          0x100C:16x12:${ROVAN_FONT_NUMBERS}
  DEPENDS fontconv ${ROVAN_FONT_SMALL} ${ROVAN_FONT_LARGE} ${ROVAN_FONT_NUMBERS}
  COMMENT "Converting the console fonts")
set(ROVAN_FONT_SOURCES ${ROVAN_FONT_CPP})
